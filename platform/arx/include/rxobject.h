// Run-time classes of the host's object model. Every database class has a class descriptor
// (`desc()`), and an object answers `isKindOf` against any descriptor up its chain.
#pragma once

#include "AdAChar.h"

#include <string>

class AcRxClass;

class AcRxObject {
public:
    virtual ~AcRxObject() = default;
    static AcRxClass* desc();
    virtual AcRxClass* isA() const;
    bool isKindOf(const AcRxClass* aClass) const;
    static AcRxObject* cast(const AcRxObject* object) { return const_cast<AcRxObject*>(object); }
};

class AcRxClass {
public:
    typedef AcRxObject* (*Creator)();
    AcRxClass(std::string name, AcRxClass* parent, std::string dxfName = {}, Creator creator = nullptr);
    const ACHAR* name() const { return m_name.c_str(); }
    const std::string& nameUtf8() const { return m_nameUtf8; }
    const std::string& dxfName() const { return m_dxfName; }
    AcRxClass* myParent() const { return m_parent; }
    bool isDerivedFrom(const AcRxClass* other) const;
    // A new, empty object of the class (of its nearest modelled ancestor for classes the stand-in
    // only names); null for abstract classes.
    AcRxObject* create() const { return m_creator ? m_creator() : nullptr; }

private:
    Creator m_creator;
    std::basic_string<ACHAR> m_name;
    std::string m_nameUtf8;
    std::string m_dxfName;
    AcRxClass* m_parent;
};

// Declares the run-time class members of a database class: its descriptor, its class (the class
// the database gave the object, or the C++ class of one made with new) and a checked cast from any
// object (null when the object is not of the class).
#define ACRX_DECLARE_MEMBERS(CLASS_NAME)                                             \
    static AcRxClass* desc();                                                        \
    AcRxClass* isA() const override                                                  \
    {                                                                                \
        return attachedClass() ? attachedClass() : CLASS_NAME::desc();               \
    }                                                                                \
    static CLASS_NAME* cast(const AcRxObject* object)                                \
    {                                                                                \
        return object && object->isKindOf(CLASS_NAME::desc())                        \
                   ? static_cast<CLASS_NAME*>(const_cast<AcRxObject*>(object))       \
                   : nullptr;                                                        \
    }
