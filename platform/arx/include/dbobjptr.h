// AcDbObjectPointer: holds an object open and closes it when it goes, on every way out of a scope.
// It opens by id itself, or takes over an object that a call of the database opened (a table's
// getAt, an iterator's getEntity). Not copyable: one object, one close.
#pragma once

#include "dbmain.h"

#include <utility>

template <class T>
class AcDbObjectPointer {
public:
    AcDbObjectPointer() = default;
    AcDbObjectPointer(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) { open(id, mode, openErased); }
    ~AcDbObjectPointer() { close(); }
    AcDbObjectPointer(const AcDbObjectPointer&) = delete;
    AcDbObjectPointer& operator=(const AcDbObjectPointer&) = delete;

    // Opens the object of the id as acdbOpenObject does (closing the one held before), and answers
    // as it does.
    Acad::ErrorStatus open(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false)
    {
        close();
        m_status = acdbOpenObject(m_object, id, mode, openErased);
        return m_status;
    }
    // eOk while an object is held; eNullObjectPointer when none is; why the last open failed.
    Acad::ErrorStatus openStatus() const { return m_status; }

    // Takes over an open object (closing the one held before, unless it is the same). The caller's
    // pointer is set to null: the object is this pointer's to close now.
    Acad::ErrorStatus acquire(T*& object)
    {
        if (object != m_object) {
            close();
            m_object = object;
        }
        object = nullptr;
        m_status = m_object ? Acad::eOk : Acad::eNullObjectPointer;
        return m_status;
    }
    // Hands the object back still open: closing it is the caller's again.
    Acad::ErrorStatus release(T*& object)
    {
        object = std::exchange(m_object, nullptr);
        m_status = Acad::eNullObjectPointer;
        return object ? Acad::eOk : Acad::eNullObjectPointer;
    }
    // Closes the object now, answering its close.
    Acad::ErrorStatus close()
    {
        m_status = Acad::eNullObjectPointer;
        T* object = std::exchange(m_object, nullptr);
        return object ? object->close() : Acad::eNullObjectPointer;
    }

    T* object() { return m_object; }
    const T* object() const { return m_object; }
    T* operator->() { return m_object; }
    const T* operator->() const { return m_object; }
    operator T*() { return m_object; }
    operator const T*() const { return m_object; }

private:
    T* m_object = nullptr;
    Acad::ErrorStatus m_status = Acad::eNullObjectPointer;
};
