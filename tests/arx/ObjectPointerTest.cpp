// The host's smart object pointer: it opens by id or takes over an object opened elsewhere, closes
// it exactly once when it goes, and hands it back open when asked.
#include "DrawingFixtures.h"

#include <dbents.h>
#include <dbobjptr.h>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// tests/fixtures/plan.dxf: a line 40 and a circle 41 in model space.
class ObjectPointer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so the tests can use db,
        // line and circle unchecked.
        db = LoadFixture(dir, "plan.dxf");
        ASSERT_TRUE(db);
        ASSERT_EQ(db->getAcDbObjectId(line, false, AcDbHandle(0x40)), Acad::eOk);
        ASSERT_EQ(db->getAcDbObjectId(circle, false, AcDbHandle(0x41)), Acad::eOk);
    }
    // Open anywhere: an open for write is refused.
    static bool IsOpen(AcDbObjectId id)
    {
        AcDbObject* writer = nullptr;
        // Every failure counts as open, so a null or unknown id would also give true; the answer
        // means something only for ids that SetUp resolved.
        if (acdbOpenAcDbObject(writer, id, AcDb::kForWrite) != Acad::eOk) return true;
        // The probe has to undo its own open, or the next call for the same id would report it
        // open.
        writer->close();
        return false;
    }
    // The caller owns the open: it must close the entity or pass it to a pointer that will.
    static AcDbEntity* OpenForRead(AcDbObjectId id)
    {
        AcDbEntity* entity = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
        return entity;
    }

    // Declared before db and so destroyed after it: the database goes while the directory it was
    // loaded through still exists.
    ScratchDir dir;
    std::unique_ptr<AcDbDatabase> db;
    AcDbObjectId line, circle;
};

TEST_F(ObjectPointer, OpensByIdAndClosesWhenItGoes)
{
    {
        // The inner block ends the pointer's life before the check that follows it.
        AcDbObjectPointer<AcDbLine> pointer(line, AcDb::kForRead);
        ASSERT_EQ(pointer.openStatus(), Acad::eOk);
        EXPECT_EQ(pointer->objectId(), line);
        EXPECT_TRUE(IsOpen(line));
        // Opening another closes the one it held.
        EXPECT_EQ(pointer.open(circle, AcDb::kForRead), Acad::eNotThatKindOfClass) << "a circle is no line";
        EXPECT_EQ(pointer.openStatus(), Acad::eNotThatKindOfClass);
        EXPECT_EQ(pointer.object(), nullptr);
        EXPECT_FALSE(IsOpen(line));
        EXPECT_FALSE(IsOpen(circle)) << "what was not a line is not left open";
        // An open for write succeeds only if nothing else has the line open, so this also relies
        // on the failed open having let it go.
        ASSERT_EQ(pointer.open(line, AcDb::kForWrite), Acad::eOk);
        EXPECT_TRUE(pointer->isWriteEnabled());
    }
    EXPECT_FALSE(IsOpen(line));

    AcDbObjectPointer<AcDbEntity> writer(line, AcDb::kForWrite);
    ASSERT_EQ(writer.openStatus(), Acad::eOk);
    // The writer is still alive here, and one open for write shuts out readers too.
    AcDbObjectPointer<AcDbEntity> reader(line, AcDb::kForRead);
    EXPECT_EQ(reader.openStatus(), Acad::eWasOpenForWrite);
    EXPECT_EQ(reader.object(), nullptr) << "no object after a failed open";
    const AcDbObjectPointer<AcDbEntity> none;
    EXPECT_EQ(none.openStatus(), Acad::eNullObjectPointer);
    EXPECT_EQ(none.object(), nullptr);
}

TEST_F(ObjectPointer, TakesOverAndHandsBackObjectsOpenedElsewhere)
{
    AcDbEntity* raw = OpenForRead(line);
    {
        AcDbObjectPointer<AcDbEntity> pointer;
        EXPECT_EQ(pointer.acquire(raw), Acad::eOk);
        EXPECT_EQ(raw, nullptr) << "the object is the pointer's to close now";
        EXPECT_EQ(pointer.openStatus(), Acad::eOk);
        // Taking over what it holds already changes nothing: one object, one close.
        AcDbEntity* const held = pointer.object();
        // A second variable is needed because acquire takes its argument by reference and clears
        // it, as it did raw; held keeps the address to compare with.
        AcDbEntity* same = held;
        EXPECT_EQ(pointer.acquire(same), Acad::eOk);
        EXPECT_EQ(pointer.object(), held);
        EXPECT_TRUE(IsOpen(line));
        // Taking over another closes the first.
        AcDbEntity* other = OpenForRead(circle);
        EXPECT_EQ(pointer.acquire(other), Acad::eOk);
        EXPECT_FALSE(IsOpen(line));
        EXPECT_TRUE(IsOpen(circle));
    }
    EXPECT_FALSE(IsOpen(circle));

    raw = OpenForRead(line);
    AcDbEntity* released = nullptr;
    {
        AcDbObjectPointer<AcDbEntity> pointer;
        pointer.acquire(raw);
        EXPECT_EQ(pointer.release(released), Acad::eOk);
        EXPECT_NE(released, nullptr);
        EXPECT_EQ(pointer.openStatus(), Acad::eNullObjectPointer);
        AcDbEntity* nothing = nullptr;
        EXPECT_EQ(pointer.release(nothing), Acad::eNullObjectPointer) << "nothing left to hand back";
        EXPECT_EQ(nothing, nullptr);
    }
    EXPECT_TRUE(IsOpen(line)) << "a released object stays open";
    ASSERT_NE(released, nullptr);
    // Nobody else will close it now. Left open for read, it would still let closer open the line,
    // but IsOpen would stay true after closer.close().
    released->close();

    AcDbObjectPointer<AcDbEntity> closer(line, AcDb::kForRead);
    EXPECT_EQ(closer.close(), Acad::eOk);
    EXPECT_FALSE(IsOpen(line));
    // After an explicit close the pointer is empty, so its destructor has nothing left to close.
    EXPECT_EQ(closer.close(), Acad::eNullObjectPointer);
    EXPECT_EQ(closer.openStatus(), Acad::eNullObjectPointer);
}

}  // namespace
