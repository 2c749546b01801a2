// The settings store: section CMP of settings.ini beside the module, every key with its default,
// texts through buffers of 1024 characters, and one file that both releases read and write alike.
#include "settings/SettingsStore.h"

#include <windows.h>

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace fixtures;

namespace {

// The returned TString is built from the characters up to the terminator, before the local array
// goes away, so callers can compare whole texts with == instead of comparing pointers.
TString ReadText(const TCHAR* key, const TCHAR* defaultText)
{
    TCHAR buffer[kTextBufferSize];
    ReadSettingText(key, defaultText, buffer);
    return buffer;
}

// GoogleTest builds a new fixture object for each test, so each test starts with its own scratch
// folder and no settings.ini in it. The path given to the store outlives the object, which is why
// TearDown clears it.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here ends SetUp before a path is set; GoogleTest then skips the test body but
        // still runs TearDown.
        ASSERT_TRUE(folder_.IsReady());
        SetSettingsFilePath(Path().c_str());
    }
    void TearDown() override { SetSettingsFilePath(nullptr); }

    // Names the same file as Path(), in UTF-8 for the byte helpers that go around the store;
    // Path() is the TCHAR form the store takes.
    std::string Utf8Path() const { return folder_.File("settings.ini"); }
    TString Path() const { return folder_.FileText("settings.ini"); }

    ScratchFolder folder_;
};

// ---- Defaults ---------------------------------------------------------------------------------

struct FlagOrIndexKey {
    const TCHAR* key;
    int defaultPassed;  // what the store's callers pass
    int documented;     // the default of the keys table
};

// Sets each constant against a literal number, so changing a default such as kDefaultColorAdd
// without changing the 3 here fails the test.
const FlagOrIndexKey kIntKeys[] = {
    {SETTING_LAYER, kDefaultIgnoreFlag, 0},        {SETTING_TEXTHEIGHT, kDefaultIgnoreFlag, 0},
    {SETTING_ZAXIS, kDefaultIgnoreFlag, 0},        {SETTING_COLOR, kDefaultIgnoreFlag, 0},
    {SETTING_LINETYPE, kDefaultIgnoreFlag, 0},     {SETTING_COLORDELETE, kDefaultColorDelete, 1},
    {SETTING_COLORMODIFY, kDefaultColorModify, 2}, {SETTING_COLORADD, kDefaultColorAdd, 3},
    {SETTING_AUTODELETE, kDefaultAutoDelete, 1},   {SETTING_ISDIR, kDefaultIsDir, 0},
};

// TempPath is not among these because its default is computed by DefaultTempPath, not the shared
// SETTING_DEFAULT_TEXT.
const TCHAR* const kPathKeys[] = {SETTING_LASTOLD, SETTING_LASTNEW, SETTING_LASTDIR1, SETTING_LASTDIR2};

TEST_F(SettingsStore, EveryKeyHasItsDefaultWithNoFile)
{
    for (const auto& k : kIntKeys) {
        EXPECT_EQ(k.defaultPassed, k.documented) << cadtext::ToUtf8(k.key);
        EXPECT_EQ(ReadSettingInt(k.key, k.defaultPassed), k.documented) << cadtext::ToUtf8(k.key);
    }
    for (const TCHAR* key : kPathKeys) EXPECT_EQ(ReadText(key, SETTING_DEFAULT_TEXT), _T("")) << cadtext::ToUtf8(key);
    TCHAR tempPath[kTextBufferSize];
    DefaultTempPath(tempPath);
    EXPECT_EQ(ReadText(SETTING_TEMPPATH, tempPath), tempPath);
    EXPECT_FALSE(PathFileExists(Path().c_str())) << "reading never creates the file";
}

TEST_F(SettingsStore, KeysAbsentFromAFileStillHaveTheirDefaults)
{
    // ISDIR=1 proves the file is really read, while the same key names under [OTHER] must not leak
    // into CMP: LAYER stays 0 and not 1, COLORADD 3 and not 9, LASTOLD empty and not x.
    WriteBytes(Utf8Path(), "[CMP]\nISDIR=1\n[OTHER]\nLAYER=1\nCOLORADD=9\nLASTOLD=x\n");
    for (const auto& k : kIntKeys) {
        // Wrapping one side in TString makes == compare characters; two bare TCHAR pointers would
        // compare addresses.
        int expected = k.key == TString(SETTING_ISDIR) ? 1 : k.documented;
        EXPECT_EQ(ReadSettingInt(k.key, k.defaultPassed), expected) << cadtext::ToUtf8(k.key);
    }
    EXPECT_EQ(ReadText(SETTING_LASTOLD, SETTING_DEFAULT_TEXT), _T(""));
}

TEST_F(SettingsStore, DefaultTempPathIsUnderTheTemporaryFolder)
{
    const char* saved = std::getenv("TMPDIR");
    // The value is copied before setenv, which may invalidate the text getenv pointed to.
    // Afterwards the pointer serves just to tell a variable that was set from one that was not.
    std::string restore = saved ? saved : "";
    ::setenv("TMPDIR", "/var/tmp/r\xC3\xA9sultats", 1);
    TCHAR tempPath[kTextBufferSize];
    DefaultTempPath(tempPath);
    if (saved) ::setenv("TMPDIR", restore.c_str(), 1);
    else ::unsetenv("TMPDIR");
    // The bytes C3 A9 put into TMPDIR are U+00E9 in UTF-8, so a wide build passes only if the
    // variable is decoded as UTF-8. The path must also end in a separator.
    EXPECT_EQ(TString(tempPath), TString(_T("/var/tmp/r\u00e9sultats/kedoCmp")) + PATH_SEPARATOR_TEXT);
}

// ---- Values as users and hand edits leave them --------------------------------------------------

TEST_F(SettingsStore, HandEditedFiveCountsAsOn)
{
    WriteBytes(Utf8Path(), "[CMP]\nLAYER=5\n");
    EXPECT_NE(ReadSettingInt(SETTING_LAYER, kDefaultIgnoreFlag), 0);
    // The stored number comes back as it is, not reduced to 1, so callers have to test a flag
    // against 0.
    EXPECT_EQ(ReadSettingInt(SETTING_LAYER, kDefaultIgnoreFlag), 5);
}

TEST_F(SettingsStore, LowerCaseKeysAreFound)
{
    // Each number differs from its key's default (1 against 0, 7 against 3, 0 against 1), so a
    // failed lookup cannot pass as a match.
    WriteBytes(Utf8Path(), "[cmp]\nlayer=1\ncoloradd=7\nautodelete=0\ntemppath=/srv/results\n");
    EXPECT_EQ(ReadSettingInt(SETTING_LAYER, kDefaultIgnoreFlag), 1);
    EXPECT_EQ(ReadSettingInt(SETTING_COLORADD, kDefaultColorAdd), 7);
    EXPECT_EQ(ReadSettingInt(SETTING_AUTODELETE, kDefaultAutoDelete), 0);
    EXPECT_EQ(ReadText(SETTING_TEMPPATH, _T("")), _T("/srv/results"));
    WriteSettingInt(SETTING_LAYER, 0);
    // The write must change the value in place: the lower-case section and key keep their
    // spelling, the other lines stay, and no second LAYER line or [CMP] section appears.
    EXPECT_EQ(TryReadBytes(Utf8Path()), "[cmp]\nlayer=0\ncoloradd=7\nautodelete=0\ntemppath=/srv/results\n");
}

TEST_F(SettingsStore, ChangeBetweenReadsIsSeen)
{
    WriteSettingInt(SETTING_ZAXIS, 0);
    EXPECT_EQ(ReadSettingInt(SETTING_ZAXIS, kDefaultIgnoreFlag), 0);
    // Replaces the file behind the store's back. A store that kept the 0 it had just written or
    // read would fail the next check.
    WriteBytes(Utf8Path(), "[CMP]\nZAXIS=1\n");
    EXPECT_EQ(ReadSettingInt(SETTING_ZAXIS, kDefaultIgnoreFlag), 1);
    WriteSettingInt(SETTING_ZAXIS, 0);
    EXPECT_EQ(ReadSettingInt(SETTING_ZAXIS, kDefaultIgnoreFlag), 0);
}

TEST_F(SettingsStore, IntegersAreWrittenInDecimal)
{
    WriteSettingInt(SETTING_COLORADD, 140);
    WriteSettingInt(SETTING_COLORDELETE, -1);
    EXPECT_EQ(TryReadBytes(Utf8Path()), "[CMP]\nCOLORADD=140\nCOLORDELETE=-1\n");
    EXPECT_EQ(ReadSettingInt(SETTING_COLORDELETE, kDefaultColorDelete), -1);
}

TEST_F(SettingsStore, TextsAreCutAt1023Characters)
{
    // A buffer of 1024 holds 1023 characters and the terminator, so 1022 and 1023 come back whole,
    // 1024 loses its last character and 3000 is cut to 1023.
    for (size_t length : {1u, 1022u, 1023u, 1024u, 3000u}) {
        TString value(length, _T('p'));
        value[0] = _T('/');
        WriteSetting(SETTING_LASTOLD, value.c_str());
        EXPECT_EQ(ReadText(SETTING_LASTOLD, _T("")), value.substr(0, 1023)) << length;
    }
}

TEST_F(SettingsStore, CutTextKeepsWholeCharacters)
{
    // 1500 characters of two UTF-8 bytes each: the wide release gets 1023 of them, the narrow one
    // as many as fit whole into 1023 bytes.
    std::string utf8;
    for (int i = 0; i < 1500; ++i) utf8 += "\xC3\xA9";
    WriteSetting(SETTING_LASTNEW, cadtext::FromUtf8(utf8).c_str());
    TString back = ReadText(SETTING_LASTNEW, _T(""));
#ifdef CAD_UNICODE
    EXPECT_EQ(back, TString(1023, L'\u00e9'));
#else
    // 1023 bytes hold 511 whole two-byte characters, which is 1022 bytes; byte 1023 would be a
    // lone C3, so it must be dropped.
    EXPECT_EQ(back, utf8.substr(0, 1022));
#endif
}

TEST_F(SettingsStore, NonAsciiPathsSurviveAWriteAndARead)
{
    // Between them the values hold spaces, backslashes, two-byte and three-byte characters, and
    // U+1F4D0, which lies beyond U+FFFF and takes four bytes in UTF-8.
    const TCHAR* values[] = {
        _T("/home/j\u00f6rg/Pl\u00e4ne/\u56f3\u9762 A.dwg"),
        _T("C:\\Zeichnungen\\\u0161\u010d\u0159\\\U0001F4D0.dwg"),
        _T("/srv/\u043f\u0440\u043e\u0435\u043a\u0442/"),
    };
    // The settings file's own folder is not plain ASCII either.
    ASSERT_EQ(::mkdir(folder_.File("Einstellungen \xE2\x82\xAC").c_str(), 0700), 0);
    const TString path = folder_.FileText("Einstellungen \xE2\x82\xAC/settings.ini");
    SetSettingsFilePath(path.c_str());
    for (const TCHAR* value : values) {
        WriteSetting(SETTING_TEMPPATH, value);
        EXPECT_EQ(ReadText(SETTING_TEMPPATH, _T("")), value) << cadtext::ToUtf8(value);
    }
    // Three writes to one key leave a single line with the last value, and the Cyrillic letters
    // are stored as UTF-8 in either build.
    EXPECT_EQ(TryReadBytes(folder_.File("Einstellungen \xE2\x82\xAC/settings.ini")),
              "[CMP]\nTempPath=/srv/\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82/\n");
}

TEST_F(SettingsStore, FailedWriteIsIgnoredAndReadsGiveTheOldValue)
{
    // A regular file stands where the path needs a folder, so opening settings.ini fails even for
    // root, which removing write permission would not ensure.
    WriteBytes(folder_.File("plain"), "a file, not a folder");
    SetSettingsFilePath(folder_.FileText("plain/settings.ini").c_str());
    WriteSettingInt(SETTING_LAYER, 1);
    // Nothing was ever stored, so the old value is the default 0; a 1 would mean the failed write
    // was remembered in memory.
    EXPECT_EQ(ReadSettingInt(SETTING_LAYER, kDefaultIgnoreFlag), 0);
}

// ---- One file for both releases ---------------------------------------------------------------

// Known UTF-8 bytes: every test build, narrow or wide, reads these values from them and writes
// exactly them, so a file written by one release reads the same in the other.
const std::string kFixture = DWGDELTA_SOURCE_DIR "/tests/settings/data/settings-both-releases.ini";

struct FixtureText {
    const TCHAR* key;
    const TCHAR* value;
};

const FixtureText kFixtureTexts[] = {
    {SETTING_LASTOLD, _T("/home/j\u00f6rg/Pl\u00e4ne/\u56f3\u9762 A.dwg")},
    {SETTING_LASTNEW, _T("/home/j\u00f6rg/Pl\u00e4ne/\u56f3\u9762 B \U0001F4D0.dwg")},
    {SETTING_LASTDIR1, _T("/srv/\u043f\u0440\u043e\u0435\u043a\u0442/old")},
    {SETTING_LASTDIR2, _T("/srv/\u043f\u0440\u043e\u0435\u043a\u0442/new")},
    {SETTING_TEMPPATH, _T("/var/tmp/Ergebnisse \u20ac")},
};

struct FixtureInt {
    const TCHAR* key;
    int value;
};

const FixtureInt kFixtureInts[] = {
    {SETTING_ISDIR, 1},   {SETTING_AUTODELETE, 0},   {SETTING_LAYER, 1},          {SETTING_TEXTHEIGHT, 0},
    {SETTING_ZAXIS, 1},   {SETTING_COLOR, 0},        {SETTING_LINETYPE, 1},       {SETTING_COLORDELETE, 10},
    {SETTING_COLORMODIFY, 52}, {SETTING_COLORADD, 140},
};

TEST_F(SettingsStore, FixtureReadsTheSameInEveryRelease)
{
    auto bytes = TryReadBytes(kFixture);
    // Must be fatal, because the next line dereferences the optional.
    ASSERT_TRUE(bytes.has_value()) << kFixture;
    WriteBytes(Utf8Path(), *bytes);
    // No entry expects -1, and no text below expects an empty string, so a key that is not found
    // cannot pass by its default.
    for (const auto& k : kFixtureInts) EXPECT_EQ(ReadSettingInt(k.key, -1), k.value) << cadtext::ToUtf8(k.key);
    for (const auto& k : kFixtureTexts) EXPECT_EQ(ReadText(k.key, _T("")), k.value) << cadtext::ToUtf8(k.key);
}

TEST_F(SettingsStore, EveryReleaseWritesTheFixtureBytes)
{
    auto bytes = TryReadBytes(kFixture);
    ASSERT_TRUE(bytes.has_value()) << kFixture;
    // The file does not exist yet, so its bytes come from these writes alone. Comparing it whole
    // checks the order and spelling of the lines as well as the values.
    for (const auto& k : kFixtureInts) WriteSettingInt(k.key, k.value);
    for (const auto& k : kFixtureTexts) WriteSetting(k.key, k.value);
    EXPECT_EQ(TryReadBytes(Utf8Path()), *bytes);

    // Written again over the fixture, nothing moves.
    for (const auto& k : kFixtureTexts) WriteSetting(k.key, k.value);
    EXPECT_EQ(TryReadBytes(Utf8Path()), *bytes);
}

// ---- The file's place -------------------------------------------------------------------------

TEST(SettingsFilePath, LiesBesideTheModuleThatHoldsTheStore)
{
    // The store is linked into this test program, as it is into the plug-in module.
    char executable[PATH_MAX];
    // readlink adds no terminator, so the string below is built from the returned length.
    ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    // readlink returns -1 on failure, which size_t would turn into a huge length; the test has to
    // stop here.
    ASSERT_GT(length, 0);
    std::string expected(executable, size_t(length));
    // The + 1 keeps the slash: /a/b/test gives /a/b/settings.ini.
    expected = expected.substr(0, expected.rfind('/') + 1) + "settings.ini";

    FixSettingsFilePath();
    EXPECT_EQ(cadtext::ToUtf8(SettingsFilePath()), expected);
    // This test has no fixture to clear the path for it. A null path must read back as empty text,
    // not as a null pointer.
    SetSettingsFilePath(nullptr);
    EXPECT_EQ(TString(SettingsFilePath()), _T(""));
}

}  // namespace
