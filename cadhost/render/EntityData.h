// One entity's data list, read once and released with the object; typed reads of its groups.
#pragma once

#include <adslib.h>
#include <gepnt3d.h>

#include <QString>

#include <string>
#include <vector>

class EntityData {
public:
    explicit EntityData(const ads_name name);
    bool isValid() const { return m_list != nullptr; }

    const QString& type() const { return m_type; }
    std::basic_string<ACHAR> rawText(int code) const;
    QString text(int code, const QString& fallback = QString()) const;
    double real(int code, double fallback = 0) const;
    int integer(int code, int fallback = 0) const;
    AcGePoint3d point(int code, const AcGePoint3d& fallback = AcGePoint3d()) const;
    bool has(int code) const { return find(code) != nullptr; }
    // The extrusion direction (group 210), the world's z axis when the entity has none.
    AcGeVector3d normal() const;

    const resbuf* items() const { return m_list.get(); }
    // The entity's name, for the lists it was not read with (its extended data); false when it has none.
    bool getName(ads_name name) const;
    const resbuf* find(int code, const resbuf* from = nullptr) const;

    // Values of one item, whatever kind of number it holds.
    static double RealOf(const resbuf* item);
    static int IntegerOf(const resbuf* item);
    static QString TextOf(const resbuf* item);
    static AcGePoint3d PointOf(const resbuf* item);

    // The vertices or attributes that follow an entity (up to its sequence end).
    std::vector<EntityData> subEntities() const;

private:
    arx::ResbufList m_list;
    ads_name m_name = {0, 0};
    QString m_type;  // group 0, asked for at every turn
};
