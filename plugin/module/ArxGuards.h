// Scoped guards for what the host hands out: open objects are closed and data lists released on
// every path out of a scope. The platform's holders do it (the host's smart object pointer, the
// stand-in's data-list holder); these are the plug-in's words for them.
#pragma once

#include <adslib.h>
#include <dbmain.h>
#include <dbobjptr.h>

// Holds an open object and closes it when the scope ends, unless released first.
template <class T>
class OpenObject {
public:
    OpenObject() = default;
    explicit OpenObject(T* object) { m_pointer.acquire(object); }
    OpenObject(const OpenObject&) = delete;
    OpenObject& operator=(const OpenObject&) = delete;

    T* get() const { return m_pointer.object(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    // For the host's out-parameters: table->getAt(name, guard.out(), mode). The object the call
    // opened is the guard's once the call's statement is done. (A template such as acdbOpenObject
    // is told the type: acdbOpenObject<AcDbLine>(guard.out(), ...).)
    class OutParameter {
    public:
        explicit OutParameter(AcDbObjectPointer<T>& pointer) : m_pointer(pointer) {}
        ~OutParameter() { m_pointer.acquire(m_object); }
        OutParameter(const OutParameter&) = delete;
        OutParameter& operator=(const OutParameter&) = delete;
        operator T*&() { return m_object; }

    private:
        AcDbObjectPointer<T>& m_pointer;
        T* m_object = nullptr;
    };
    OutParameter out()
    {
        reset();
        return OutParameter(m_pointer);
    }

    T* release()
    {
        T* object = nullptr;
        m_pointer.release(object);
        return object;
    }
    void reset() { m_pointer.close(); }

private:
    // Mutable as a pointer's target is: a const guard still hands out the object it holds.
    mutable AcDbObjectPointer<T> m_pointer;
};

// Closes the object a pointer holds when the scope ends, whatever the pointer holds by then: for a
// pointer that calls close and reopen through (the comparison does), which an OpenObject, holding
// the object it was given, cannot follow. Set the pointer to null where it is closed by hand.
template <class T>
class OpenThrough {
public:
    explicit OpenThrough(T*& pointer) : m_pointer(pointer) {}
    OpenThrough(const OpenThrough&) = delete;
    OpenThrough& operator=(const OpenThrough&) = delete;
    ~OpenThrough()
    {
        if (m_pointer) m_pointer->close();
    }

private:
    T*& m_pointer;
};

// A data list, released with acutRelRb when the scope ends.
typedef arx::ResbufList ResbufList;
