/*
 * Turns the command line's lists into choices and gives the run a module copy with a settings file
 * that carries them. The two parsers only check and normalise text. PrepareRunModule then copies
 * the module, puts the user's settings beside the copy, points the settings store at that file,
 * writes the choices over it and reads them back. The store's path and the entity type table are
 * shared state, so ComparedTypes answers for whichever settings file the store was pointed at
 * last.
 */
#include "RunSettings.h"

#include "Interruption.h"

#include "engine/EntityTypeCatalogue.h"
#include "settings/SettingsStore.h"

#include <standin_os.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Empty items are kept so that the parsers can refuse them: "a,,b" gives three words, the middle
// one empty, while an empty list gives none.
std::vector<std::string> Words(const std::string& list)
{
    std::vector<std::string> words;
    std::stringstream in(list);
    for (std::string word; std::getline(in, word, ',');) {
        const size_t first = word.find_first_not_of(" \t");
        const size_t last = word.find_last_not_of(" \t");
        words.push_back(first == std::string::npos ? std::string() : word.substr(first, last - first + 1));
    }
    // std::getline yields nothing after a final comma, so the empty last word is added here;
    // without it "LINE," would pass as "LINE".
    if (!list.empty() && list.back() == ',') words.push_back({});
    return words;
}

std::string Lower(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, and a plain char may be
    // negative for a byte above 127, hence the cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string SettingsBeside(const std::string& module)
{
    return std::filesystem::path(module).parent_path().string() + "/settings.ini";
}

}  // namespace

// An empty list succeeds with every option off, as "none" does. When a word is refused, the
// options named before it are already set in ignore, so it is not to be used after false.
bool ParseIgnoreList(const std::string& list, IgnoreOptions& ignore, std::string& why)
{
    struct Name {
        const char* name;
        bool IgnoreOptions::*option;
    };
    static const Name kNames[] = {
        {"layer", &IgnoreOptions::layer},        {"textheight", &IgnoreOptions::textHeight},
        {"zaxis", &IgnoreOptions::zAxis},        {"color", &IgnoreOptions::colour},
        {"colour", &IgnoreOptions::colour},      {"linetype", &IgnoreOptions::linetype},
    };
    const std::vector<std::string> words = Words(list);
    ignore = IgnoreOptions();
    // These two count only as the sole word: "all,layer" goes on to the loop below and is refused
    // there.
    if (words.size() == 1 && (Lower(words[0]) == "none" || Lower(words[0]) == "all")) {
        if (Lower(words[0]) == "all") {
            for (const Name& name : kNames) ignore.*name.option = true;
        }
        return true;
    }
    for (const std::string& word : words) {
        const auto found = std::find_if(std::begin(kNames), std::end(kNames), [&](const Name& name) { return Lower(word) == name.name; });
        if (found == std::end(kNames)) {
            why = "--ignore takes layer, textheight, zaxis, color, linetype (or all, or none), not \"" + word + "\"";
            return false;
        }
        ignore.*found->option = true;
    }
    return true;
}

// Marks the named rows first and builds the list from the marks, so "arc,LINE,Arc" yields each
// type once. On failure types is left as it was; an empty list succeeds and empties it.
bool ParseTypeList(const std::string& list, std::vector<std::string>& types, std::string& why)
{
    const EntityTypeRow* rows = EntityTypeTable();
    std::vector<bool> named(static_cast<size_t>(SelectableTypeCount()), false);
    for (const std::string& word : Words(list)) {
        bool known = false;
        for (int i = 0; i < SelectableTypeCount(); ++i) {
            // Only the given word is raised to capitals, so a table name with a small letter in it
            // could not be matched.
            if (Upper(word) == cadtext::ToUtf8(rows[i].name)) {
                named[static_cast<size_t>(i)] = true;
                known = true;
            }
        }
        if (!known) {
            std::string all;
            for (int i = 0; i < SelectableTypeCount(); ++i) all += (i ? ", " : "") + cadtext::ToUtf8(rows[i].name);
            why = "--types takes the entity types " + all + ", not \"" + word + "\"";
            return false;
        }
    }
    types.clear();
    for (int i = 0; i < SelectableTypeCount(); ++i) {
        if (named[static_cast<size_t>(i)]) types.push_back(cadtext::ToUtf8(rows[i].name));
    }
    return true;
}

// On success the store stays pointed at the run's file, which ComparedTypes relies on afterwards.
// What a failure part way leaves behind goes with the folder.
bool PrepareRunModule(const std::string& module, const RunChoices& choices, RunFolder& folder, std::string& runModule,
                      std::string& why)
{
    if (!folder.copy(module, std::filesystem::path(module).filename().string(), runModule, why)) return false;
    // The user's settings as they are, so that the colours, the result folder and every other
    // option stay theirs.
    std::string bytes;
    {
        // A settings file that is missing or cannot be opened leaves bytes empty, and the run then
        // starts from an empty file instead of failing.
        std::ifstream in(SettingsBeside(module), std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        bytes = all.str();
    }
    // The store rewrites the file through a sibling: a signal meanwhile would leave one behind.
    const interruption::HeldSignals held;
    std::string settings;
    if (!folder.write("settings.ini", bytes, settings, why)) return false;
    SetSettingsFilePath(cadtext::FromUtf8(settings).c_str());
    // All five are written, zeros included, because the copied file may have an option on that
    // this run wants off.
    if (choices.ignoreGiven) {
        const IgnoreOptions& ignore = choices.ignore;
        WriteSettingInt(SETTING_LAYER, ignore.layer ? 1 : 0);
        WriteSettingInt(SETTING_TEXTHEIGHT, ignore.textHeight ? 1 : 0);
        WriteSettingInt(SETTING_ZAXIS, ignore.zAxis ? 1 : 0);
        WriteSettingInt(SETTING_COLOR, ignore.colour ? 1 : 0);
        WriteSettingInt(SETTING_LINETYPE, ignore.linetype ? 1 : 0);
    }
    if (choices.match >= 0) WriteSettingInt(SETTING_MATCH, choices.match);
    if (!choices.resultBase.empty()) WriteSetting(SETTING_TEMPPATH, cadtext::FromUtf8(choices.resultBase).c_str());
    if (!choices.types.empty()) {
        std::string names;
        for (const std::string& type : choices.types) names += (names.empty() ? "" : ",") + type;
        WriteSetting(SETTING_ENTITIES, cadtext::FromUtf8(names).c_str());
    }
    // The store says nothing of a write that failed: what it reads back does.
    const IgnoreOptions read = ReadCompareRules(kTypeText).options;
    const std::vector<std::string> types = ComparedTypes();
    // Only choices that were given are compared. The type lists can be compared directly as both
    // are in table order, with one exception: naming every type reads back as an empty list, which
    // counts as a match.
    if ((choices.ignoreGiven && (read.layer != choices.ignore.layer || read.textHeight != choices.ignore.textHeight ||
                                 read.zAxis != choices.ignore.zAxis || read.colour != choices.ignore.colour ||
                                 read.linetype != choices.ignore.linetype)) ||
        (choices.match >= 0 && ReadSettingInt(SETTING_MATCH, kDefaultMatch) != choices.match) ||
        (!choices.types.empty() && types != choices.types &&
         !(types.empty() && static_cast<int>(choices.types.size()) == SelectableTypeCount()))) {
        why = "cannot write the run's settings file " + settings;
        return false;
    }
    return true;
}

// The table is put back to its initial state before the setting is applied, so that nothing from
// an earlier call shows through, and again afterwards, so that callers find it unchanged by the
// question.
std::vector<std::string> ComparedTypes()
{
    ResetEntityTypeTable();
    ApplyEntityTypeSetting();
    std::vector<std::string> types;
    const EntityTypeRow* rows = EntityTypeTable();
    for (int i = 0; i < SelectableTypeCount(); ++i) {
        if (rows[i].enabled) types.push_back(cadtext::ToUtf8(rows[i].name));
    }
    ResetEntityTypeTable();
    if (static_cast<int>(types.size()) == SelectableTypeCount()) types.clear();
    return types;
}
