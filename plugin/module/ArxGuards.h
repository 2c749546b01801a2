// Scoped guards for what the host hands out: open objects are closed, data lists released and
// iterators deleted on every path out of a scope.
#pragma once

#include <adslib.h>
#include <dbmain.h>

#include <memory>

// Holds an open object and closes it when the scope ends, unless released first.
template <class T>
class OpenObject {
public:
    OpenObject() = default;
    explicit OpenObject(T* object) : m_object(object) {}
    ~OpenObject() { reset(); }
    OpenObject(const OpenObject&) = delete;
    OpenObject& operator=(const OpenObject&) = delete;

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // For the host's out-parameters: acdbOpenObject(guard.out(), ...).
    T*& out()
    {
        reset();
        return m_object;
    }
    T* release()
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }
    void reset()
    {
        if (m_object) m_object->close();
        m_object = nullptr;
    }

private:
    T* m_object = nullptr;
};

struct ResbufRelease {
    void operator()(resbuf* list) const { acutRelRb(list); }
};
typedef std::unique_ptr<resbuf, ResbufRelease> ResbufList;
