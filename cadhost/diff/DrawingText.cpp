/*
 * Turns the model space of a drawing into lines of text, ordered by handle. DrawingText() collects
 * the entity ids, sorts them and reads each entity's data list, which BlockOf() splits into the
 * parts of the heading and a body made from the remaining groups. For a polyline or a block
 * reference with attributes, AppendParts() then walks on through the entities that follow the
 * owner. An entity whose list cannot be read is left out, and the text goes on with the next.
 */
#include "DrawingText.h"

#include "GroupNames.h"
#include "ReportText.h"

#include "engine/EntityChanges.h"

#include <adslib.h>
#include <dbmain.h>
#include <dbobjptr.h>
#include <dbsymtb.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// What the first line of a block says and the other groups of its list.
struct Block {
    std::string handle;
    std::string type;
    std::string layer;
    std::string body;
};

// Groups 0, 5 and 8 go to the heading and so are missing from the body. GroupLabel() gets the type
// found so far, so group 0 has to come before the groups whose labels depend on it.
Block BlockOf(const resbuf* list, const std::string& indent)
{
    Block block;
    for (const resbuf* item = list; item; item = item->rbnext) {
        const GroupValue value = GroupValueOf(*item);
        switch (item->restype) {
        case -1: continue;  // the entity name
        case 0: block.type = cadtext::ToUtf8(value.text); continue;
        case 5: block.handle = cadtext::ToUtf8(value.text); continue;
        case 8: block.layer = cadtext::ToUtf8(value.text); continue;
        default: break;
        }
        block.body += indent + "  " + report::GroupLabel(block.type, item->restype);
        const std::string shown = report::ValueText(value, true);
        if (!shown.empty()) block.body += ": " + shown;
        block.body += "\n";
    }
    return block;
}

// "handle 1A LINE layer "0"": it starts with a word, so that git's hunk headers name the entity.
std::string Heading(const Block& block, const std::string& indent)
{
    return indent + "handle " + report::ValidUtf8(block.handle) + " " + report::ValidUtf8(block.type) + " layer " +
           report::JsonString(block.layer) + "\n";
}

// The list of applications is built once and kept for later calls. The result holds null when the
// host gives no data for the entity, so callers test it first.
arx::ResbufList ReadList(const ads_name name)
{
    // Every application's extended data, as the comparison reads it.
    static const arx::ResbufList applications(acutBuildList(RTSTR, ACRX_T("*"), 0));
    return arx::ResbufList(acdbEntGetX(name, applications.get()));
}

// A POLYLINE counts without a look at its groups; an INSERT has attributes only where group 66 is
// present and not zero. An LWPOLYLINE gives false, since it carries its vertices in its own list.
bool HasParts(const Block& block, const resbuf* list)
{
    if (block.type == "POLYLINE") return true;
    if (block.type != "INSERT") return false;
    for (const resbuf* item = list; item; item = item->rbnext) {
        if (item->restype == 66) return item->resval.rint != 0;
    }
    return false;
}

// The vertices or attributes after an owner, up to its SEQEND.
void AppendParts(const ads_name owner, std::string& text)
{
    ads_name name;
    ads_name_set(owner, name);
    for (;;) {
        ads_name next;
        if (acdbEntNext(name, next) != RTNORM) return;
        ads_name_set(next, name);
        const arx::ResbufList list = ReadList(name);
        if (!list) return;
        const Block part = BlockOf(list.get(), "  ");
        // Whatever is not a part lies beyond the owner; stopping here keeps the next entity from
        // being written as a part, as DrawingText() gives it a block of its own.
        if (part.type != "VERTEX" && part.type != "ATTRIB" && part.type != "SEQEND") return;
        text += Heading(part, "  ") + part.body;
        if (part.type == "SEQEND") return;
    }
}

}  // namespace

bool DrawingText(const std::string& path, std::string& text, std::string& why)
{
    text.clear();
    if (path == "/dev/null") return true;
    AcDbDatabase database(false, true);
    const int kShareDenyNone = 0x40;
    const Acad::ErrorStatus status = database.readDwgFile(cadtext::FromUtf8(path).c_str(), kShareDenyNone, false);
    if (status != Acad::eOk) {
        why = "cannot read drawing " + path + ": " + acadErrorStatusText(status);
        return false;
    }

    std::vector<std::pair<uint64_t, AcDbObjectId>> entities;
    {
        // This scope closes the block table and the model space again before the entities' data
        // lists are read.
        AcDbBlockTable* table = nullptr;
        if (database.getSymbolTable(table, AcDb::kForRead) != Acad::eOk) {
            why = "no block table in drawing " + path;
            return false;
        }
        AcDbObjectPointer<AcDbBlockTable> tableGuard;
        tableGuard.acquire(table);
        AcDbBlockTableRecord* modelSpace = nullptr;
        if (tableGuard->getAt(ACRX_T("*Model_Space"), modelSpace, AcDb::kForRead) != Acad::eOk) return true;
        AcDbObjectPointer<AcDbBlockTableRecord> modelSpaceGuard;
        modelSpaceGuard.acquire(modelSpace);
        AcDbBlockTableRecordIterator* walk = nullptr;
        if (modelSpaceGuard->newIterator(walk, true, true) != Acad::eOk || !walk) return true;
        const std::unique_ptr<AcDbBlockTableRecordIterator> walkGuard(walk);
        for (; !walk->done(); walk->step(true, true)) {
            AcDbObjectId id;
            if (walk->getEntityId(id) == Acad::eOk) entities.push_back({id.handle().value(), id});
        }
    }
    // Handles are sorted as numbers, not as text: 9 comes before 1A (26) and 100 (256), whereas
    // strings would give the reverse.
    std::sort(entities.begin(), entities.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [handle, id] : entities) {
        ads_name name;
        if (acdbGetAdsName(name, id) != RTNORM) continue;
        const arx::ResbufList list = ReadList(name);
        if (!list) continue;
        const Block block = BlockOf(list.get(), "");
        text += Heading(block, "") + block.body;
        if (HasParts(block, list.get())) AppendParts(name, text);
    }
    return true;
}
