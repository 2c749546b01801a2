/*
 * Checks a drawing database through its C++ interface: objects are found by handle, opened in read
 * or write mode, changed, closed, and saved. Most tests load plan.dxf into a scratch directory
 * through the PlanDrawing fixture; the later ones build DXF text of their own or use an R12 file,
 * broken files, an empty database or shared drawings. A handle becomes an object id, and the id
 * becomes either an open object or an entity name whose data list is a chain of resbuf items.
 * Objects have to be closed before a conflicting open or a data list of an entity opened for
 * write, and lists have to be released by the test that asked for them. Edits are judged both by
 * the lists made afterwards and by the bytes or the reloaded drawing that saveAs leaves.
 */
#include "DrawingFixtures.h"
#include "DwgConverterFixtures.h"

#include <adslib.h>
#include <dbdim.h>
#include <dbents.h>
#include <dbsymtb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

// Turns a handle into an object id. The check is a non-fatal one because a fatal gtest assertion
// can't be used in a function that returns a value; after a failure the id is returned as it
// stands and the caller's own open is left to fail.
AcDbObjectId IdOf(AcDbDatabase& db, uint64_t handle)
{
    AcDbObjectId id;
    EXPECT_EQ(db.getAcDbObjectId(id, false, AcDbHandle(handle)), Acad::eOk) << std::hex << handle;
    return id;
}

// Reduces a list to its group codes in chain order, so that a test can compare the presence and
// order of all groups at once. A null list gives an empty vector.
std::vector<int> CodesOf(const resbuf* list)
{
    std::vector<int> codes;
    for (; list; list = list->rbnext) codes.push_back(list->restype);
    return codes;
}

// Gives the first item with the code, so for a code that repeats, such as 100 or 1001, later ones
// are not reached. The pointer belongs to the list and is dead once acutRelRb has run on it. Null
// means the group is absent, which some tests check for.
const resbuf* Find(const resbuf* list, int code)
{
    for (; list; list = list->rbnext) {
        if (list->restype == code) return list;
    }
    return nullptr;
}

// Builds the data list of one object. The default "*" asks for the extended data of all
// applications, a name asks for one application, and null asks for none. The caller owns the
// result and has to release it with acutRelRb.
resbuf* ListOf(AcDbDatabase& db, uint64_t handle, const ACHAR* application = ACRX_T("*"))
{
    ads_name name;
    EXPECT_EQ(acdbGetAdsName(name, IdOf(db, handle)), RTNORM);
    if (!application) return acdbEntGetX(name, nullptr);
    resbuf* apps = acutBuildList(RTSTR, application, 0);
    resbuf* list = acdbEntGetX(name, apps);
    // The request chain is separate from the answer: it is released here while the returned list
    // stays in use.
    acutRelRb(apps);
    return list;
}

// tests/fixtures/plan.dxf: one of each thing the database must get right.
class PlanDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loads the drawing into the scratch directory, so the path kept below names that copy,
        // which tests read again or load a second time.
        db = LoadFixture(dir, "plan.dxf");
        path = dir.File("plan.dxf");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // database without a null check.
        ASSERT_TRUE(db);
    }
    // Declared before the database, so it is destroyed after it: members go in reverse order of
    // declaration.
    ScratchDir dir;
    std::string path;
    std::unique_ptr<AcDbDatabase> db;
};

TEST_F(PlanDrawing, ModelSpaceHoldsTopLevelEntitiesInFileOrder)
{
    // Not the paper-space line (4B), not the block's entities, not vertices or attributes.
    EXPECT_EQ(ModelSpaceHandles(*db), (std::vector<uint64_t>{0x40, 0x41, 0x42, 0x45, 0x49, 0x4A, 0x4C, 0x4D}));
}

TEST_F(PlanDrawing, HandlesFindObjectsAndUnknownHandlesAnswer13)
{
    // A failed lookup has to give the status and also leave the id null. The status is compared
    // with the bare number, so the numeric value itself is pinned and not just the enumerator.
    AcDbObjectId id;
    EXPECT_EQ(db->getAcDbObjectId(id, false, AcDbHandle(0xABCDEFull)), 13);
    EXPECT_TRUE(id.isNull());

    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, 0x40), AcDb::kForRead), Acad::eOk);
    EXPECT_NE(AcDbLine::cast(entity), nullptr);
    EXPECT_EQ(U(entity->layer()), "WALLS");
    // Sixteen hexadecimal digits for a 64-bit handle plus the terminator.
    ACHAR text[17];
    entity->handle().getIntoAsciiBuffer(text);
    EXPECT_EQ(U(text), "40");
    entity->close();

    // A layer record is an object, not an entity.
    EXPECT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, 0x11), AcDb::kForRead), Acad::eNotAnEntity);
    // The same id opens once a layer record is asked for, so the refusal above came from the class
    // and not from the lookup.
    AcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(acdbOpenObject(layer, IdOf(*db, 0x11), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(U(layer->name()), "WALLS");
    layer->close();
}

TEST_F(PlanDrawing, ObjectsTakeTheirClassFromTypeAndFlags)
{
    // Pairs a handle with the exact class expected. Several DXF types share a name or need their
    // flags read before the class is known, hence the mix of block, polyline and dimension parts.
    struct Case {
        uint64_t handle;
        AcRxClass* expected;
    } cases[] = {
        {0x40, AcDbLine::desc()},         {0x41, AcDbCircle::desc()},
        {0x42, AcDbBlockReference::desc()}, {0x43, AcDbAttribute::desc()},
        {0x44, AcDbSequenceEnd::desc()},  {0x45, AcDb2dPolyline::desc()},
        {0x46, AcDb2dVertex::desc()},     {0x49, AcDbAlignedDimension::desc()},  // 70 = 33: aligned
        {0x4A, AcDbText::desc()},         {0x4C, AcDbTrace::desc()},
        {0x33, AcDbAttributeDefinition::desc()}, {0x31, AcDbBlockBegin::desc()},
        {0x10, AcDbLayerTableRecord::desc()}, {0x30, AcDbBlockTableRecord::desc()},
    };
    for (const Case& c : cases) {
        AcDbObject* object = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(object, IdOf(*db, c.handle), AcDb::kForRead), Acad::eOk);
        // Compares the class descriptor itself. A kind test would be too weak, since an attribute
        // is also a kind of text and would pass for AcDbText.
        EXPECT_EQ(object->isA(), c.expected) << std::hex << c.handle;
        object->close();
    }
    // A type the stand-in does not model is an entity of a class of its own.
    AcDbEntity* mesh = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(mesh, IdOf(*db, 0x4D), AcDb::kForRead), Acad::eOk);
    // The made-up class hangs directly below AcDbEntity, so casts to more specific classes, such
    // as curves, fail for it.
    EXPECT_EQ(mesh->isA()->myParent(), AcDbEntity::desc());
    EXPECT_FALSE(mesh->isKindOf(AcDbCurve::desc()));
    mesh->close();
    // Code that casts to a base class relies on these links: an attribute has to be accepted where
    // a text is wanted.
    EXPECT_TRUE(AcDbAttribute::desc()->isDerivedFrom(AcDbText::desc()));
    EXPECT_TRUE(AcDbOle2Frame::desc()->isDerivedFrom(AcDbOleFrame::desc()));
}

// One writer shuts out both writers and readers, several readers may share an object, and a reader
// shuts out a writer. The refused opens yield nothing to close, so only the successful ones are
// paired with close.
TEST_F(PlanDrawing, OpenModesFollowTheHostRules)
{
    AcDbObjectId line = IdOf(*db, 0x40);
    AcDbEntity* first = nullptr;
    AcDbEntity* second = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(first, line, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(acdbOpenAcDbEntity(second, line, AcDb::kForWrite), Acad::eWasOpenForWrite);
    EXPECT_EQ(acdbOpenAcDbEntity(second, line, AcDb::kForRead), Acad::eWasOpenForWrite);
    first->close();

    ASSERT_EQ(acdbOpenAcDbEntity(first, line, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbEntity(second, line, AcDb::kForRead), Acad::eOk);
    AcDbEntity* writer = nullptr;
    EXPECT_EQ(acdbOpenAcDbEntity(writer, line, AcDb::kForWrite), Acad::eWasOpenForRead);
    // Both readers have to be closed before the open for write that follows, which would otherwise
    // be refused as above.
    first->close();
    second->close();

    // Erased objects open only when asked, and iterators pass over them.
    ASSERT_EQ(acdbOpenAcDbEntity(writer, line, AcDb::kForWrite), Acad::eOk);
    // Erasing marks the object and does not remove it: its id stays valid, a plain open reports
    // eWasErased, and the fourth argument of the open lets it through.
    EXPECT_EQ(writer->erase(), Acad::eOk);
    writer->close();
    EXPECT_EQ(acdbOpenAcDbEntity(first, line, AcDb::kForRead), Acad::eWasErased);
    ASSERT_EQ(acdbOpenAcDbEntity(first, line, AcDb::kForRead, true), Acad::eOk);
    EXPECT_TRUE(first->isErased());
    first->close();
    EXPECT_EQ(ModelSpaceHandles(*db).front(), 0x41u);
}

// A point is one item holding three coordinates, so groups 10 and 11 appear without the 20, 30, 21
// and 31 that DXF text uses. The list starts with the entity name (-1) and the type (0), and the
// owner follows the handle.
TEST_F(PlanDrawing, DataListsGiveTheHostsGroupsWithPointsAsOneItem)
{
    resbuf* line = ListOf(*db, 0x40);
    ASSERT_NE(line, nullptr);
    // The file gives neither the space flag nor the normal; the host's list always holds both.
    EXPECT_EQ(CodesOf(line), (std::vector<int>{-1, 0, 5, 330, 100, 67, 8, 100, 10, 11, 210}));
    // Zero means model space, the value supplied when the file leaves the flag out.
    EXPECT_EQ(Find(line, 67)->resval.rint, 0);
    // The supplied normal is the Z axis, so its third coordinate is 1.
    EXPECT_DOUBLE_EQ(Find(line, 210)->resval.rpoint[2], 1.0);
    EXPECT_EQ(U(Find(line, 0)->resval.rstring), "LINE");
    EXPECT_EQ(U(Find(line, 5)->resval.rstring), "40");
    const resbuf* end = Find(line, 11);
    EXPECT_DOUBLE_EQ(end->resval.rpoint[0], 100.0);
    EXPECT_DOUBLE_EQ(end->resval.rpoint[1], 0.0);
    // The owner pointer names the model-space record.
    AcDbObjectId owner;
    // Group 330 carries an entity name, not a handle, so it has to be turned into an object id
    // before the handle can be read.
    ASSERT_EQ(acdbGetObjectId(owner, Find(line, 330)->resval.rlname), RTNORM);
    EXPECT_EQ(owner.handle().value(), 0x1Fu);
    acutRelRb(line);

    // The value type tells which member of the resval union may be read, so a wrong entry here
    // would make callers read the wrong member. Note that flags such as 290 come as shorts and
    // binary chunks such as 310 and 1004 as RTRESBUF.
    struct Kind {
        int code, type;
    } kinds[] = {{8, RTSTR}, {10, RT3DPOINT}, {40, RTREAL}, {62, RTSHORT}, {66, RTSHORT}, {70, RTSHORT},
                 {90, RTLONG}, {210, RT3DPOINT}, {330, RTENAME}, {360, RTENAME}, {310, RTRESBUF},
                 {420, RTLONG}, {1000, RTSTR}, {1004, RTRESBUF}, {1010, RT3DPOINT}, {1040, RTREAL},
                 {1070, RTSHORT}, {1071, RTLONG}, {160, RTINT64}, {290, RTSHORT}};
    for (const Kind& k : kinds) EXPECT_EQ(acdbGroupCodeValueType(k.code), k.type) << k.code;
}

TEST_F(PlanDrawing, ExtendedDataFollowsTheMarkerForTheApplicationsAsked)
{
    // Extended data sits behind the -3 marker, and each 1001 item opens the block of one
    // application. Here the first application has a text and a real, the second a short.
    resbuf* all = ListOf(*db, 0x41);
    EXPECT_EQ(CodesOf(all), (std::vector<int>{-1, 0, 5, 330, 100, 67, 8, 62, 420, 100, 10, 40, 210, -3, 1001,
                                              1000, 1040, 1001, 1070}));
    // 16711680 is 0xFF0000, that is 255 * 65536: the true colour keeps red in the high byte.
    EXPECT_EQ(Find(all, 420)->resval.rlong, 16711680);
    EXPECT_EQ(U(Find(all, 1000)->resval.rstring), "hello");
    acutRelRb(all);

    // Naming one application drops the other's block but keeps the marker and the ordinary groups
    // before it.
    resbuf* one = ListOf(*db, 0x41, ACRX_T("app2"));
    EXPECT_EQ(CodesOf(one),
              (std::vector<int>{-1, 0, 5, 330, 100, 67, 8, 62, 420, 100, 10, 40, 210, -3, 1001, 1070}));
    acutRelRb(one);

    // With no application asked for, the marker itself is gone too, so its presence tells a caller
    // that extended data follows.
    resbuf* none = ListOf(*db, 0x41, nullptr);
    EXPECT_EQ(CodesOf(none), (std::vector<int>{-1, 0, 5, 330, 100, 67, 8, 62, 420, 100, 10, 40, 210}));
    acutRelRb(none);
}

// Starting from the insert 0x42, the walk goes through its attribute 0x43 and sequence end 0x44,
// then the polyline 0x45 with its parts 0x46 to 0x48, and on to the dimension 0x49. These parts
// are missing from the model-space iteration but not from this walk.
TEST_F(PlanDrawing, EntityNextWalksSubEntitiesAfterTheirOwner)
{
    ads_name name, next;
    acdbGetAdsName(name, IdOf(*db, 0x42));
    std::vector<uint64_t> walked;
    // Seven steps are all that is compared; the bound also ends the loop if the walk were to go
    // round in circles.
    for (int i = 0; i < 7 && acdbEntNext(name, next) == RTNORM; ++i) {
        AcDbObjectId id;
        acdbGetObjectId(id, next);
        walked.push_back(id.handle().value());
        // Entity names are arrays and can't be assigned, so the macro copies them, source first
        // and target second.
        ads_name_set(next, name);
    }
    EXPECT_EQ(walked, (std::vector<uint64_t>{0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49}));

    ads_name last;
    // 0x4D is the last entity of model space, so there is no next one and the call reports
    // anything but RTNORM.
    acdbGetAdsName(last, IdOf(*db, 0x4D));
    EXPECT_NE(acdbEntNext(last, next), RTNORM);

    // Entity names of two loads of one file never meet.
    auto other = LoadDrawing(path);
    // Both databases are alive at this point and hold the same handle 0x40, so the names can
    // differ only by the drawing they belong to. Equal names would let a call meant for one
    // drawing reach the other.
    ads_name mine, theirs;
    acdbGetAdsName(mine, IdOf(*db, 0x40));
    acdbGetAdsName(theirs, IdOf(*other, 0x40));
    EXPECT_FALSE(ads_name_equal(mine, theirs));
}

// A caller may free a list's texts and items itself and put texts of its own in their place, of any
// length: the release takes them as the C library's blocks they are, and the lists made after,
// whose texts may come from those blocks, read as they did.
TEST_F(PlanDrawing, TextsAndItemsACallerReplacesOrFreesAreReleasedWithTheList)
{
    // Copies the texts out of the list, so the expected values outlive the release of the list
    // they came from. Only groups of string type are read, because for others rstring is not the
    // active member of the union.
    auto textsOf = [](const resbuf* list) {
        std::vector<std::basic_string<ACHAR>> texts;
        for (; list; list = list->rbnext) {
            if (acdbGroupCodeValueType(list->restype) == RTSTR) texts.emplace_back(list->resval.rstring);
        }
        return texts;
    };
    resbuf* first = ListOf(*db, 0x40);
    ASSERT_NE(first, nullptr);
    const std::vector<std::basic_string<ACHAR>> expected = textsOf(first);
    // Makes sure there is something to replace. The line's list has five texts: groups 0, 5, 100,
    // 8 and 100.
    ASSERT_GE(expected.size(), 3u);
    acutRelRb(first);

    for (size_t round = 0; round < 40; ++round) {
        resbuf* list = ListOf(*db, 0x40);
        ASSERT_NE(list, nullptr);
        // From the second round on, this list is made after blocks of many sizes have been freed,
        // so damage done by the previous release would show here.
        EXPECT_EQ(textsOf(list), expected) << round;
        size_t length = round * 7;  // 0 to 273 characters: every size of text block and beyond
        for (resbuf* item = list; item; item = item->rbnext) {
            if (acdbGroupCodeValueType(item->restype) != RTSTR) continue;
            // The list's texts have to be blocks of the C allocator for this to be valid, and the
            // replacement comes from malloc because acutRelRb will release it in turn.
            std::free(item->resval.rstring);
            auto* own = static_cast<ACHAR*>(std::malloc((length + 1) * sizeof(ACHAR)));
            for (size_t i = 0; i < length; ++i) own[i] = static_cast<ACHAR>('a' + i % 26);
            own[length] = 0;
            item->resval.rstring = own;
            // Varies the lengths within a list too: round 0 uses 0, 61, 122, 183 and 244, and
            // round 39 starts at 273 and wraps to 34. No text is longer than 299 characters.
            length = (length + 61) % 300;
        }
        // The second item (the type's text) taken out and freed by the caller.
        resbuf* second = list->rbnext;
        // The item is unlinked before it is freed; otherwise acutRelRb would walk into released
        // memory and free it again. The text it frees is the replacement put in by the loop.
        list->rbnext = second->rbnext;
        std::free(second->resval.rstring);
        std::free(second);
        acutRelRb(list);
    }
    resbuf* last = ListOf(*db, 0x40);
    EXPECT_EQ(textsOf(last), expected);
    acutRelRb(last);
}

TEST_F(PlanDrawing, DataListsAreRefusedWhileTheEntityIsOpenForWrite)
{
    // The name is fetched before the open and stays good across it: the same name gives no list
    // while the writer holds the entity and gives one after close.
    ads_name name;
    acdbGetAdsName(name, IdOf(*db, 0x40));
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, 0x40), AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(acdbEntGet(name), nullptr);
    entity->close();
    resbuf* list = acdbEntGet(name);
    EXPECT_NE(list, nullptr);
    acutRelRb(list);
}

TEST_F(PlanDrawing, ColourIndexReplacesTrueColourAndReachesSubEntities)
{
    AcDbEntity* circle = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(circle, IdOf(*db, 0x41), AcDb::kForWrite), Acad::eOk);
    // The circle has both an index (62) and a true colour (420), and the true colour is the one
    // that counts until an index is set.
    EXPECT_TRUE(circle->color().isByColor());
    circle->setColorIndex(2);
    EXPECT_EQ(circle->colorIndex(), 2);
    EXPECT_TRUE(circle->color().isByACI());
    circle->close();
    resbuf* list = ListOf(*db, 0x41);
    // Setting the index has to remove group 420; if it stayed, the true colour would still win
    // over the new index.
    EXPECT_EQ(Find(list, 420), nullptr);
    EXPECT_EQ(Find(list, 62)->resval.rint, 2);
    acutRelRb(list);

    // A polyline's vertices and sequence end change with it; a by-layer line gains a colour group
    // right after its layer.
    AcDbEntity* polyline = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(polyline, IdOf(*db, 0x45), AcDb::kForWrite), Acad::eOk);
    polyline->setColorIndex(3);
    polyline->close();
    // Only the polyline was opened and recoloured, yet its parts have to carry the colour in their
    // own lists.
    for (uint64_t handle : {0x45, 0x46, 0x47, 0x48}) {
        resbuf* sub = ListOf(*db, handle);
        ASSERT_NE(Find(sub, 62), nullptr) << handle;
        EXPECT_EQ(Find(sub, 62)->resval.rint, 3);
        acutRelRb(sub);
    }
    AcDbEntity* line = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(line, IdOf(*db, 0x40), AcDb::kForWrite), Acad::eOk);
    // By-layer is the answer for an entity with no colour group, which is why group 62 is new in
    // the list checked below.
    EXPECT_EQ(line->colorIndex(), AcDb::kColorByLayer);
    line->setColorIndex(252);
    line->close();
    resbuf* recoloured = ListOf(*db, 0x40);
    EXPECT_EQ(CodesOf(recoloured), (std::vector<int>{-1, 0, 5, 330, 100, 67, 8, 62, 100, 10, 11, 210}));
    acutRelRb(recoloured);
}

// DXF marks a layer that is off by a negative colour number, so writing a colour must keep the
// sign and reading one must give the index without it: 252 and not -252.
TEST_F(PlanDrawing, LayerColourKeepsTheLayerOff)
{
    AcCmColor grey;
    grey.setColorIndex(252);
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db->getSymbolTable(layers, AcDb::kForRead), Acad::eOk);
    AcDbLayerTableIterator* it = nullptr;
    layers->newIterator(it);
    // The table may be closed as soon as the iterator exists; the iterator goes on without it and
    // belongs to the caller, who deletes it after the loop.
    layers->close();
    int count = 0;
    for (; !it->done(); it->step()) {
        AcDbLayerTableRecord* layer = nullptr;
        ASSERT_EQ(it->getRecord(layer, AcDb::kForWrite), Acad::eOk);
        bool wasOff = layer->isOff();
        layer->setColor(grey);
        EXPECT_EQ(layer->isOff(), wasOff);
        EXPECT_EQ(layer->color().colorIndex(), 252);
        layer->close();
        ++count;
    }
    delete it;
    // Guards against a loop that passes because it visited nothing or too few layers.
    EXPECT_EQ(count, 3);
    AcDbLayerTableRecord* walls = nullptr;
    // Opens WALLS again by handle, to see that at least one layer really was off and that the
    // state outlived the close.
    ASSERT_EQ(acdbOpenObject(walls, IdOf(*db, 0x11), AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(walls->isOff());
    walls->close();
}

TEST_F(PlanDrawing, DimensionColourOverridesLiveInItsAcadExtendedData)
{
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, 0x49), AcDb::kForWrite), Acad::eOk);
    AcDbDimension* dimension = AcDbDimension::cast(entity);
    ASSERT_NE(dimension, nullptr);
    AcCmColor yellow, red;
    yellow.setColorIndex(2);
    red.setColorIndex(1);
    dimension->setDimclrd(yellow);
    dimension->setDimclre(yellow);
    dimension->setDimclrt(yellow);
    dimension->setDimclre(red);  // a second write replaces the value
    EXPECT_EQ(dimension->dimclrd().colorIndex(), 2);
    EXPECT_EQ(dimension->dimclre().colorIndex(), 1);
    // The overrides colour parts of the dimension; the entity's own colour has to stay by layer.
    EXPECT_EQ(dimension->colorIndex(), AcDb::kColorByLayer);
    dimension->close();

    resbuf* list = ListOf(*db, 0x49);
    std::vector<int> codes = CodesOf(list);
    // Keeps the step back of eleven items from the end within the vector.
    ASSERT_GE(codes.size(), 11u);
    EXPECT_EQ(std::vector<int>(codes.end() - 11, codes.end()),
              (std::vector<int>{-3, 1001, 1000, 1002, 1070, 1070, 1070, 1070, 1070, 1070, 1002}));
    const resbuf* app = Find(list, 1001);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(U(app->resval.rstring), "ACAD");
    std::vector<int> values;
    for (const resbuf* r = app; r; r = r->rbnext) {
        if (r->restype == 1070) values.push_back(r->resval.rint);
    }
    // The shorts come in pairs of variable number and value: 176 with 2 for dimclrd, 177 with 1
    // for dimclre, 178 with 2 for dimclrt. The repeated write to dimclre replaced its value in
    // place, so there are three pairs and not four.
    EXPECT_EQ(values, (std::vector<int>{176, 2, 177, 1, 178, 2}));
    acutRelRb(list);
}

TEST_F(PlanDrawing, SavingUnchangedGivesTheSameFileAndAColourChangesOnlyColourGroups)
{
    std::string original = ReadBytes(path);
    std::string copy = dir.File("copy.dwg");
    // The name ends in .dwg, yet the result has to be the DXF bytes that were loaded: the
    // extension does not change what is written.
    ASSERT_EQ(db->saveAs(T(copy).c_str()), Acad::eOk);
    EXPECT_EQ(ReadBytes(copy), original);

    AcDbEntity* line = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(line, IdOf(*db, 0x40), AcDb::kForWrite), Acad::eOk);
    line->setColorIndex(2);
    line->close();
    AcDbEntity* circle = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(circle, IdOf(*db, 0x41), AcDb::kForWrite), Acad::eOk);
    circle->setColorIndex(3);
    circle->close();
    ASSERT_EQ(db->saveAs(T(copy).c_str()), Acad::eOk);

    // The expected result is made by editing the original text, so groups that the data list
    // supplies on its own, such as 67 and 210, would show up as a difference if they were written.
    std::string expected = original;
    // The anchor runs from the handle to the layer so that it matches this line and no other
    // entity on WALLS. The new colour group goes right after the layer, the place it has in the
    // data list.
    const std::string lineLayer = "  5\n40\n330\n1F\n100\nAcDbEntity\n  8\nWALLS\n";
    expected.insert(expected.find(lineLayer) + lineLayer.size(), " 62\n2\n");
    const std::string circleColour = " 62\n1\n420\n16711680\n";
    // Two groups shrink to one: the index becomes 3 and the true colour disappears.
    expected.replace(expected.find(circleColour), circleColour.size(), " 62\n3\n");
    EXPECT_EQ(ReadBytes(copy), expected);
}

TEST_F(PlanDrawing, NewEntitiesGetFreshHandlesAndSurviveASave)
{
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getSymbolTable(table, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(table->getAt(ACRX_T("*MODEL_SPACE"), space, AcDb::kForWrite), Acad::eOk);
    table->close();
    auto* text = new AcDbText(AcGePoint3d(1, 2, 0), ACRX_T("added"), AcDbObjectId::kNull, 2.0);
    AcDbObjectId id;
    // Appending hands the text over to the database and gives it a handle while it remains open,
    // so it is closed below and must not be deleted.
    ASSERT_EQ(space->appendAcDbEntity(id, text), Acad::eOk);
    space->close();
    EXPECT_EQ(id.handle().value(), 0x200u);  // the drawing's handle seed
    text->close();
    // Found by its handle at once, past those of the file.
    AcDbObjectId found;
    EXPECT_EQ(db->getAcDbObjectId(found, false, AcDbHandle(0x200)), Acad::eOk);
    EXPECT_EQ(found, id);

    std::string copy = dir.File("added.dxf");
    ASSERT_EQ(db->saveAs(T(copy).c_str()), Acad::eOk);
    auto reloaded = LoadDrawing(copy);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(ModelSpaceHandles(*reloaded).back(), 0x200u);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*reloaded, 0x200), AcDb::kForRead), Acad::eOk);
    ASSERT_NE(AcDbText::cast(entity), nullptr);
    EXPECT_EQ(U(AcDbText::cast(entity)->textString()), "added");
    EXPECT_DOUBLE_EQ(AcDbText::cast(entity)->position().y, 2.0);
    entity->close();
    // The next program to open it must not give 200 again.
    EXPECT_NE(ReadBytes(copy).find("$HANDSEED\n  5\n201\n"), std::string::npos);
}

TEST_F(PlanDrawing, BlockReferencesNameTheirBlockAndAttributes)
{
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, 0x42), AcDb::kForRead), Acad::eOk);
    AcDbBlockReference* insert = AcDbBlockReference::cast(entity);
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->blockTableRecord().handle().value(), 0x30u);
    // The iterator is owned by the caller, hence the smart pointer.
    std::unique_ptr<AcDbObjectIterator> attributes(insert->attributeIterator());
    std::vector<uint64_t> handles;
    for (attributes->start(); !attributes->done(); attributes->step()) handles.push_back(attributes->objectId().handle().value());
    EXPECT_EQ(handles, std::vector<uint64_t>{0x43});

    AcDbExtents extents;
    ASSERT_EQ(insert->getGeomExtents(extents), Acad::eOk);
    EXPECT_DOUBLE_EQ(extents.minPoint().y, 30.0);
    EXPECT_DOUBLE_EQ(extents.maxPoint().y, 39.0);
    entity->close();

    AcDbBlockTableRecord* door = nullptr;
    ASSERT_EQ(acdbOpenObject(door, IdOf(*db, 0x30), AcDb::kForRead), Acad::eOk);
    // The ids are copied out, so the record can be closed before they are used.
    const std::vector<AcDbObjectId> inside = EntityIdsOf(*door);
    door->close();
    // The block's opening entity 0x31 belongs to the block but is not part of its contents, so
    // iteration starts at 0x32.
    EXPECT_EQ(HandleValues(inside), (std::vector<uint64_t>{0x32, 0x33}));
}

TEST_F(PlanDrawing, ExtentsOfSimpleEntities)
{
    AcDbEntity* entity = nullptr;
    AcDbExtents extents;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, 0x41), AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(entity->getGeomExtents(extents), Acad::eOk);
    EXPECT_DOUBLE_EQ(extents.minPoint().x, 40.0);
    EXPECT_DOUBLE_EQ(extents.maxPoint().y, 60.0);
    entity->close();
    ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, 0x45), AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(entity->getGeomExtents(extents), Acad::eOk);
    EXPECT_DOUBLE_EQ(extents.maxPoint().x, 10.0);
    EXPECT_DOUBLE_EQ(extents.maxPoint().y, 5.0);
    entity->close();
    ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, 0x4D), AcDb::kForRead), Acad::eOk);
    // An entity of an unmodelled class has to report an error, so that callers don't take leftover
    // extents for its own.
    EXPECT_NE(entity->getGeomExtents(extents), Acad::eOk);
    entity->close();
}

TEST_F(PlanDrawing, TextsComeDecoded)
{
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, 0x4A), AcDb::kForRead), Acad::eOk);
    // C3 A9 is the UTF-8 form of the accented e, so the text reaches the caller as a character and
    // not as a raw file code.
    EXPECT_EQ(U(AcDbText::cast(entity)->textString()), "Plan caf\xC3\xA9");
    entity->close();
}

// ---- Drawings without handles, with repeated handles, and files that are no drawing ---------------

// An R12 drawing whose entities carry no handles: a line, a paper-space circle and an insert of BOX.
const std::string kR12 = "r12-without-handles.dxf";

TEST(DrawingWithoutHandles, GetsHandlesAtLoadTheSameEveryTime)
{
    ScratchDir dir;
    // The two loads come from different paths, so equal handles show that they depend on the
    // drawing's content and not on its location.
    auto first = LoadFixture(dir, kR12);
    auto second = LoadDrawing(FixturePath(kR12));  // read only, as a second file
    ASSERT_TRUE(first && second);
    // Model space by the paper-space flag: the circle (67 = 1) is not in it.
    std::vector<uint64_t> handles = ModelSpaceHandles(*first);
    // The line and the insert are left, in file order: handles[0] is the line and handles[1] the
    // insert.
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_EQ(handles, ModelSpaceHandles(*second));
    EXPECT_GE(handles[0], 0x30u);
    std::set<uint64_t> unique(handles.begin(), handles.end());
    EXPECT_EQ(unique.size(), handles.size());

    resbuf* list = ListOf(*first, handles[0]);
    std::vector<int> codes = CodesOf(list);
    // The handle given at load comes right after the type, and the owner the file does not name
    // after it, as in every list the host gives.
    ASSERT_GE(codes.size(), 7u);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 7), (std::vector<int>{-1, 0, 5, 330, 100, 67, 8}));
    acutRelRb(list);

    AcDbEntity* insert = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(insert, IdOf(*first, handles[1]), AcDb::kForRead), Acad::eOk);
    AcDbObjectId box = AcDbBlockReference::cast(insert)->blockTableRecord();
    insert->close();
    AcDbBlockTableRecord* record = nullptr;
    ASSERT_EQ(acdbOpenObject(record, box, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(U(record->name()), "BOX");
    record->close();

    // The handles given at load are not written: the file stays as it was.
    std::string copy = dir.File("copy.dxf");
    ASSERT_EQ(first->saveAs(T(copy).c_str()), Acad::eOk);
    EXPECT_EQ(ReadBytes(copy), FixtureBytes(kR12));
}

TEST(DrawingWithRepeatedHandles, KeepsTheFirstAndGivesTheSecondAFreshOne)
{
    std::string pairs = FixturePairs("plan.dxf");
    // The text takes the line's handle.
    pairs.replace(pairs.find("  5 4A\n"), 7, "  5 40\n");
    ScratchDir dir;
    // The replacement has the same length, seven characters, so nothing else in the text moves.
    auto db = LoadPairs(dir, "dup.dxf", pairs);
    ASSERT_TRUE(db);
    std::vector<uint64_t> handles = ModelSpaceHandles(*db);
    std::set<uint64_t> unique(handles.begin(), handles.end());
    EXPECT_EQ(unique.size(), handles.size());
    EXPECT_EQ(handles[0], 0x40u);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, 0x40), AcDb::kForRead), Acad::eOk);
    EXPECT_NE(AcDbLine::cast(entity), nullptr);
    entity->close();
    // Model space keeps file order, 40, 41, 42, 45, 49 and then the text that was 4A, so the text
    // is at index 5. Its new handle starts from the drawing's seed, 0x200, and can't collide with
    // the rest.
    uint64_t fresh = handles[5];
    EXPECT_GE(fresh, 0x200u);
    resbuf* list = ListOf(*db, fresh);
    char expected[17];
    std::snprintf(expected, sizeof expected, "%llX", static_cast<unsigned long long>(fresh));
    // The list has to show the fresh handle and not the repeated 40 that stands in the file.
    EXPECT_EQ(U(Find(list, 5)->resval.rstring), expected);
    acutRelRb(list);
}

// Large enough that the handle index is sorted in several runs and merged: handles in no order,
// some repeated, each found where a lone sort would put it.
TEST(DrawingWithRepeatedHandles, ManyHandlesInNoOrderAreFoundAsInFileOrder)
{
    constexpr uint64_t kCount = 320000, kFirst = 0x100;
    // 7919 shares no factor with 320000, so i * 7919 % kCount gives a different value for each i
    // below kCount and scatters the handles. Where i % 997 is 5, the entity takes the handle of
    // the one before: entities 4 and 5 both get 0x100 + 31676.
    auto fileHandle = [&](uint64_t i) { return i % 997 == 5 ? kFirst + (i - 1) * 7919 % kCount : kFirst + i * 7919 % kCount; };
    std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    char handle[20];
    for (uint64_t i = 0; i < kCount; ++i) {
        std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(fileHandle(i)));
        // The start point's x is the entity's position in the file, which later tells the two
        // owners of a repeated handle apart.
        text += std::string("  0\nLINE\n  5\n") + handle + "\n  8\n0\n 10\n" + std::to_string(i) + "\n 20\n0\n 11\n1\n 21\n1\n";
    }
    text += "  0\nENDSEC\n  0\nEOF\n";
    ScratchDir dir;
    WriteBytes(dir.File("many.dxf"), text);
    auto db = LoadDrawing(dir.File("many.dxf"));
    ASSERT_TRUE(db);
    const std::vector<uint64_t> handles = ModelSpaceHandles(*db);
    ASSERT_EQ(handles.size(), kCount);
    uint64_t lastFresh = kFirst + kCount - 1;  // the highest handle of the file
    // Mismatches are counted and checked once, so a failure does not print hundreds of thousands
    // of messages.
    size_t mismatches = 0;
    for (uint64_t i = 0; i < kCount; ++i) {
        if (i % 997 == 5) {
            // The repeat of the line before: a fresh handle, above all others, in file order.
            mismatches += handles[i] <= lastFresh;
            // Each fresh handle becomes the bar for the next, so they have to rise strictly in
            // file order.
            lastFresh = handles[i];
        } else {
            mismatches += handles[i] != fileHandle(i);
        }
    }
    EXPECT_EQ(mismatches, 0u);
    // Every handle looked up gives the entity that stands there in model space.
    const std::vector<AcDbObjectId> standing = ModelSpaceIds(*db);
    ASSERT_EQ(standing.size(), handles.size());
    size_t lost = 0;
    for (size_t at = 0; at < standing.size(); ++at) {
        AcDbObjectId found;
        // The ids are compared only when the lookup succeeded; either kind of miss counts as one
        // lost entity.
        lost += db->getAcDbObjectId(found, false, AcDbHandle(handles[at])) != Acad::eOk || found != standing[at];
    }
    EXPECT_EQ(lost, 0u);
    AcDbEntity* entity = nullptr;
    // Entity 99705 repeats the handle of 99704. The lookup has to lead to the earlier one, whose x
    // is 99704.
    ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, fileHandle(997 * 100 + 5)), AcDb::kForRead), Acad::eOk);
    ASSERT_NE(AcDbLine::cast(entity), nullptr);
    EXPECT_EQ(AcDbLine::cast(entity)->startPoint().x, 997.0 * 100 + 4);  // the first of the pair
    entity->close();
}

TEST(RecolouredDrawings, ClosedOneAfterAnotherLeaveTheirSavedColoursAndTheNextDrawingWhole)
{
    // Enough recoloured entities that a closed drawing's edited runs are released aside, while
    // the next drawing is read, recoloured and saved.
    constexpr int kCount = 12000;
    std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    char handle[20];
    for (int i = 0; i < kCount; ++i) {
        std::snprintf(handle, sizeof handle, "%X", 0x100 + i);
        text += std::string("  0\nLINE\n  5\n") + handle + "\n  8\n0\n 10\n" + std::to_string(i) + "\n 20\n0\n 11\n1\n 21\n1\n";
    }
    text += "  0\nENDSEC\n  0\nEOF\n";
    ScratchDir dir;
    WriteBytes(dir.File("lines.dxf"), text);
    // Each round reloads the same source but shifts the colours by one, so a colour left over from
    // the drawing closed before would be wrong in this round.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string copy = dir.File("lines-" + std::to_string(round) + ".dxf");
        {
            auto db = LoadDrawing(dir.File("lines.dxf"));
            ASSERT_TRUE(db);
            for (int i = 0; i < kCount; ++i) {
                AcDbEntity* entity = nullptr;
                ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, 0x100 + i), AcDb::kForWrite), Acad::eOk);
                // The index stays within 1 to 250, clear of 0 and 256, which mean by block and by
                // layer. In round 1, entity 249 gives 1 + 250 % 250 = 1.
                entity->setColorIndex(static_cast<Adesk::UInt16>(1 + (i + round) % 250));
                entity->close();
            }
            ASSERT_EQ(db->saveAs(T(copy).c_str()), Acad::eOk);
        }
        // The edited database has been destroyed by the end of the block above, so these colours
        // can only come from the saved file.
        auto saved = LoadDrawing(copy);
        ASSERT_TRUE(saved);
        int wrong = 0;
        for (int i = 0; i < kCount; ++i) {
            AcDbEntity* entity = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*saved, 0x100 + i), AcDb::kForRead), Acad::eOk);
            wrong += entity->colorIndex() != 1 + (i + round) % 250;
            entity->close();
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(DrawingFiles, AreRefusedWithAStatusThatSaysWhy)
{
    ScratchDir dir;
    // A DWG file whose converter fails: not one this host could read.
    ConverterScope converter(Converter(FakeConverter("fail")));
    // The byte strings contain zeros, so their length of 11 is given explicitly; built from the
    // literal alone they would end at the first zero.
    struct Case {
        const char* name;
        std::string bytes;
        Acad::ErrorStatus expected;
        const char* reason;  // a part of the reason noted for the user
    } cases[] = {
        {"real.dwg", std::string("AC1015\0\0\0\0\0", 11) + std::string(200, '\x01'), Acad::eDwgNotSupported, "the drawing's header is bad"},
        {"garbage.dxf", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), Acad::eBadDwgHeader, "not a number"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir.File(c.name), c.bytes);
        // Each case gets a new database made without a default drawing, so nothing from the read
        // before can affect the result.
        AcDbDatabase db(false, true);
        EXPECT_EQ(db.readDwgFile(T(dir.File(c.name)).c_str()), c.expected) << c.name;
        // The note is taken directly after each read, so that it belongs to that read and not to
        // an earlier one.
        EXPECT_NE(arx::TakeReadFailureNote().find(c.reason), std::string::npos) << c.name;
    }
    AcDbDatabase db(false, true);
    EXPECT_EQ(db.readDwgFile(T(dir.File("missing.dwg")).c_str()), Acad::eFileAccessErr);
    EXPECT_NE(arx::TakeReadFailureNote().find("No such file"), std::string::npos);
    AcDbBlockTable* table = nullptr;
    // After a failed read, such a database has no block table to give, and asking for one has to
    // fail with a status.
    EXPECT_NE(db.getSymbolTable(table, AcDb::kForRead), Acad::eOk);
}

TEST(EmptyDatabase, HasModelSpaceAndLayerZero)
{
    // The default constructor builds a minimal drawing, unlike the (false, true) form used for
    // reading files.
    AcDbDatabase db;
    EXPECT_TRUE(ModelSpaceHandles(db).empty());
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getSymbolTable(layers, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(layers->has(ACRX_T("0")));
    layers->close();
}

// ---- Real drawings -------------------------------------------------------------------------------------

TEST(RealDrawings, LoadWithUniqueHandlesAndReadableDataLists)
{
    std::vector<std::string> files = SharedDxfFiles();
    if (files.empty()) GTEST_SKIP() << "no shared drawings";
    ScratchDir dir;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        auto db = LoadDrawing(file);
        // Drawings that can't be loaded are passed over; this test is about those that can.
        if (!db) continue;
        std::vector<uint64_t> handles = ModelSpaceHandles(*db);
        std::set<uint64_t> unique(handles.begin(), handles.end());
        EXPECT_EQ(unique.size(), handles.size());
        for (uint64_t handle : handles) {
            AcDbObjectId id = IdOf(*db, handle);
            ads_name name;
            acdbGetAdsName(name, id);
            resbuf* apps = acutBuildList(RTSTR, ACRX_T("*"), 0);
            resbuf* list = acdbEntGetX(name, apps);
            acutRelRb(apps);
            ASSERT_NE(list, nullptr) << std::hex << handle;
            std::vector<int> codes = CodesOf(list);
            ASSERT_GE(codes.size(), 3u);
            EXPECT_EQ(codes[0], -1);
            EXPECT_EQ(codes[1], 0);
            // The handle stands once, among the common groups where the file wrote it: after the
            // type, after the layer (R12 polylines), after 100, 8, 62 and 6 (a surveying instrument).
            std::vector<std::string> handleItems;
            // Stops at the extended-data marker, so only the entity's own groups are counted.
            for (const resbuf* r = list; r && r->restype != -3; r = r->rbnext) {
                if (r->restype == 5) handleItems.push_back(U(r->resval.rstring));
            }
            char expected[20];
            std::snprintf(expected, sizeof expected, "%llX", static_cast<unsigned long long>(handle));
            // Comparing with a vector of one demands exactly one handle group: a missing one and a
            // doubled one both fail.
            EXPECT_EQ(handleItems, std::vector<std::string>{expected}) << std::hex << handle;
            acutRelRb(list);
        }
        std::string copy = dir.File("copy.dxf");
        ASSERT_EQ(db->saveAs(T(copy).c_str()), Acad::eOk);
        auto again = LoadDrawing(copy);
        ASSERT_TRUE(again);
        // Handles given at load are not written to the copy, so for files that lack them this
        // needs the same ones to be given again on reload.
        EXPECT_EQ(ModelSpaceHandles(*again), handles);
    }
}

}  // namespace
