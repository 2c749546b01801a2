// The plug-in's open-object guard over the host's smart object pointer: an object a call opens into
// guard.out() is the guard's to close, a released one the caller's.
#include "module/ArxGuards.h"

#include "DrawingFixtures.h"

#include <dbents.h>
#include <dbsymtb.h>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

class ArxGuards : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = LoadFixture(dir, "plan.dxf");
        ASSERT_TRUE(db);
        ASSERT_EQ(db->getAcDbObjectId(line, false, AcDbHandle(0x40)), Acad::eOk);
    }
    // Probes by opening for write, which is refused while the object is open even for read. Any
    // other failure, such as a null id, also counts as open, so pass only ids that resolve. A
    // successful probe closes the object again, so it can be repeated.
    static bool IsOpen(AcDbObjectId id)
    {
        AcDbObject* writer = nullptr;
        if (acdbOpenAcDbObject(writer, id, AcDb::kForWrite) != Acad::eOk) return true;
        writer->close();
        return false;
    }

    // Members are destroyed in reverse order, so the database goes before the folder its file was
    // loaded from.
    ScratchDir dir;
    std::unique_ptr<AcDbDatabase> db;
    AcDbObjectId line;
};

TEST_F(ArxGuards, AnObjectOpenedIntoTheGuardIsClosedWithIt)
{
    {
        OpenObject<AcDbEntity> entity;
        ASSERT_EQ(acdbOpenAcDbEntity(entity.out(), line, AcDb::kForRead), Acad::eOk);
        ASSERT_TRUE(entity);
        EXPECT_EQ(entity->objectId(), line);
        EXPECT_TRUE(IsOpen(line));
        // A second out() closes what the guard held before the call opens anew.
        EXPECT_EQ(acdbOpenAcDbEntity(entity.out(), line, AcDb::kForWrite), Acad::eOk);
        EXPECT_TRUE(entity->isWriteEnabled());
        entity.reset();
        EXPECT_FALSE(entity);
        EXPECT_FALSE(IsOpen(line));
        // The temporary guard lives until the end of the full expression, so the pointer is filled
        // first and the line closed before the next statement probes it.
        EXPECT_EQ(acdbOpenObject<AcDbLine>(OpenObject<AcDbLine>().out(), line, AcDb::kForRead), Acad::eOk);
        EXPECT_FALSE(IsOpen(line)) << "a guard gone at once closed what it was given";
        // Tables hand theirs out the same way.
        OpenObject<AcDbBlockTable> table;
        ASSERT_EQ(db->getSymbolTable(table.out(), AcDb::kForRead), Acad::eOk);
        OpenObject<AcDbBlockTableRecord> space;
        ASSERT_EQ(table->getAt(ACRX_T("*Model_Space"), space.out(), AcDb::kForRead), Acad::eOk);
        EXPECT_TRUE(space && space->objectId().isValid());
        // Reopened after the reset so that the guard holds the line at the brace; the check after
        // the scope then tests the destructor, not reset().
        EXPECT_EQ(acdbOpenAcDbEntity(entity.out(), line, AcDb::kForRead), Acad::eOk);
    }
    EXPECT_FALSE(IsOpen(line));

    OpenObject<AcDbEntity> failed;
    EXPECT_NE(acdbOpenAcDbEntity(failed.out(), AcDbObjectId(), AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(failed);
}

TEST_F(ArxGuards, AReleasedObjectIsTheCallersToClose)
{
    AcDbEntity* raw = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(raw, line, AcDb::kForRead), Acad::eOk);
    AcDbEntity* released = nullptr;
    {
        OpenObject<AcDbEntity> guard(raw);
        EXPECT_EQ(guard.get(), raw);
        // release() empties the guard without closing, so the end of the scope leaves the line
        // open and the raw pointer usable.
        released = guard.release();
        EXPECT_FALSE(guard);
    }
    EXPECT_EQ(released, raw);
    EXPECT_TRUE(IsOpen(line));
    released->close();
    EXPECT_FALSE(IsOpen(line));
}

}  // namespace
