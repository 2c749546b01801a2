// Object identifiers and handles. An identifier names one object of one loaded database and stays
// valid while the database lives; a handle is the object's persistent 64-bit name within its drawing.
#pragma once

#include "AdAChar.h"
#include "acadstrc.h"

#include <cstddef>
#include <cstdint>

namespace arx {
struct DatabaseImpl;
}
class AcDbDatabase;
class AcRxClass;

class AcDbHandle {
public:
    AcDbHandle() = default;
    AcDbHandle(uint64_t value) : m_value(value) {}
    explicit AcDbHandle(const ACHAR* hexText);
    bool isNull() const { return m_value == 0; }
    uint64_t value() const { return m_value; }
    uint32_t low() const { return static_cast<uint32_t>(m_value); }
    uint32_t high() const { return static_cast<uint32_t>(m_value >> 32); }
    // Upper-case hex digits without leading zeros ("0" for the null handle). The buffer should hold
    // at least 17 characters; a shorter one gets what fits. Returns false when it does not fit.
    bool getIntoAsciiBuffer(ACHAR* buffer, size_t bufferLength = 17) const;
    bool operator==(const AcDbHandle& other) const { return m_value == other.m_value; }
    bool operator!=(const AcDbHandle& other) const { return m_value != other.m_value; }
    bool operator<(const AcDbHandle& other) const { return m_value < other.m_value; }

private:
    uint64_t m_value = 0;
};

class AcDbObjectId {
public:
    AcDbObjectId() = default;
    AcDbObjectId(arx::DatabaseImpl* database, uint32_t record) : m_database(database), m_record(record) {}

    static const AcDbObjectId kNull;

    bool isNull() const { return m_database == nullptr; }
    bool isValid() const { return !isNull(); }
    bool isErased() const;
    AcDbDatabase* database() const;
    AcDbHandle handle() const;
    AcRxClass* objectClass() const;

    bool operator==(const AcDbObjectId& other) const
    {
        return m_database == other.m_database && m_record == other.m_record;
    }
    bool operator!=(const AcDbObjectId& other) const { return !(*this == other); }
    bool operator<(const AcDbObjectId& other) const
    {
        return m_database != other.m_database ? m_database < other.m_database : m_record < other.m_record;
    }

    // The stand-in's own coordinates of the object.
    arx::DatabaseImpl* impl() const { return m_database; }
    uint32_t record() const { return m_record; }

private:
    arx::DatabaseImpl* m_database = nullptr;
    uint32_t m_record = 0;
};
