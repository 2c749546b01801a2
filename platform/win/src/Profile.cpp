// The INI profile functions. The narrow forms take UTF-8; the wide forms convert and share them,
// so both releases read and write the same bytes.
#include "windows.h"

#include "AtomicFileWrite.h"
#include "IniDocument.h"
#include "IniText.h"
#include "ProfileCache.h"
#include "standin_os.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The platform library is linked by the host, not loaded later, so its thread-local values can
// live in the fast model.
#define CAD_FAST_TLS __attribute__((tls_model("initial-exec")))

namespace {

using cadwin::ProfilePurpose;
using cadwin::ProfileReadStatus;

// A value, or for a listing the names, each ended by a NUL.
struct ProfileAnswer {
    std::string text;
    bool isList = false;
};

// Up to a NUL: what a caller of a C interface would see of the bytes anyway.
std::string_view UpToNul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

std::string NameList(const std::vector<std::string_view>& names)
{
    std::string list;
    for (std::string_view name : names) {
        list.append(UpToNul(name));
        list.push_back('\0');
    }
    return list;
}

// The real platform drops the default's trailing blanks too.
std::string DefaultAnswer(const char* defaultText)
{
    std::string_view text = defaultText ? defaultText : "";
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return std::string(text);
}

// Files whose writes are held in memory until EndDeferredProfileWrites: a comparison writes
// thousands of entries, and rewriting the file for each would cost the square of its size. The
// held text answers reads and takes writes at a constant cost each.
struct DeferredFile {
    cadwin::IniDocument document{std::string()};
    bool exists = false;  // the file was there, or a write has made it
    bool changed = false;
};

std::map<std::string, DeferredFile, std::less<>>& DeferredFiles()
{
    static std::map<std::string, DeferredFile, std::less<>> files;
    return files;
}

DeferredFile* Deferred(const char* file)
{
    if (!file || DeferredFiles().empty()) return nullptr;
    auto found = DeferredFiles().find(std::string_view(file));
    return found == DeferredFiles().end() ? nullptr : &found->second;
}

std::optional<std::string> ValueOf(const std::optional<std::string_view>& value)
{
    if (!value) return std::nullopt;
    return std::string(UpToNul(cadwin::IniUnquote(*value)));
}

// A listing of the sections, or of one section's keys, of a text read or held.
template <typename Text>
ProfileAnswer ListingOf(const Text& text, const char* section)
{
    if (!section) return {NameList(text.Sections()), true};
    auto keys = text.Keys(cadwin::IniTrim(section));
    return {keys ? NameList(*keys) : std::string(), true};
}

// holdsUntil, where given, gets how long the answer holds (ProfileRead::answerHoldsUntil).
std::optional<std::string> LookUp(const char* section, const char* key, const char* file, int64_t* holdsUntil = nullptr)
{
    if (holdsUntil) *holdsUntil = 0;
    if (!file || !*file) return std::nullopt;
    const std::string_view sectionName = cadwin::IniTrim(section), keyName = cadwin::IniTrim(key);
    if (DeferredFile* deferred = Deferred(file)) {
        // Held text changes only by this process's writes, which note the change.
        if (holdsUntil) *holdsUntil = INT64_MAX;
        if (!deferred->exists) return std::nullopt;
        return ValueOf(deferred->document.Value(sectionName, keyName));
    }
    cadwin::ProfileRead read = cadwin::ReadProfile(file, ProfilePurpose::kRead);
    if (holdsUntil) *holdsUntil = read.answerHoldsUntil;
    if (!read.text) return std::nullopt;
    return ValueOf(read.text->Value(sectionName, keyName));
}

// The answers of the last few number reads, while nothing has changed and the file's copy needs
// no check: the comparison asks the same handful of keys of one file for every entity. Each
// thread's are on the heap: the fast thread-local space, shared with every library loaded later
// (another release's module loads its own copy of this library), holds only a pointer to them.
template <typename Char>
class RecentNumbers {
public:
    bool Find(const Char* section, const Char* key, int defaultValue, const Char* file, UINT& answer)
    {
        const uint64_t generation = cadwin::ProfileGeneration();
        int64_t now = -1;
        // Asked for in the same turn each time: the entry after the last one found comes first.
        for (size_t step = 0; step < kKept; ++step) {
            const size_t at = (hint_ + step) % kKept;
            const Entry& entry = entries_[at];
            if (!entry.used || entry.generation != generation || entry.defaultValue != defaultValue) continue;
            if (entry.key != key || entry.section != section || entry.file != file) continue;
            if (now < 0) now = cadwin::ProfileClock();
            if (now >= entry.holdsUntil) return false;
            hint_ = (at + 1) % kKept;
            answer = entry.answer;
            return true;
        }
        return false;
    }

    // generation: as it was before the read that gave the answer.
    void Keep(const Char* section, const Char* key, int defaultValue, const Char* file, UINT answer,
              uint64_t generation, int64_t holdsUntil)
    {
        if (holdsUntil <= 0) return;
        Entry& entry = entries_[next_];
        next_ = (next_ + 1) % kKept;
        // Unused until every field is in: a copy that throws leaves no half-made entry.
        entry.used = false;
        entry.section = section;
        entry.key = key;
        entry.file = file;
        entry.defaultValue = defaultValue;
        entry.answer = answer;
        entry.generation = generation;
        entry.holdsUntil = holdsUntil;
        entry.used = true;
    }

private:
    static constexpr size_t kKept = 8;
    struct Entry {
        std::basic_string<Char> section, key, file;
        int defaultValue = 0;
        UINT answer = 0;
        uint64_t generation = 0;
        int64_t holdsUntil = 0;
        bool used = false;
    };
    Entry entries_[kKept];
    size_t next_ = 0;
    size_t hint_ = 0;
};

ProfileAnswer AnswerRead(const char* section, const char* key, const char* defaultText, const char* file)
{
    if (section && key) {
        auto value = LookUp(section, key, file);
        return {value ? std::move(*value) : DefaultAnswer(defaultText), false};
    }
    if (!file || !*file) return {{}, true};
    if (DeferredFile* deferred = Deferred(file)) {
        if (!deferred->exists) return {{}, true};
        return ListingOf(deferred->document, section);
    }
    cadwin::ProfileRead read = cadwin::ReadProfile(file, ProfilePurpose::kRead);
    if (!read.text) return {{}, true};
    return ListingOf(*read.text, section);
}

// The decimal number at the start of the value, with its sign; digits past 32 bits wrap around,
// as on the real platform. Nothing numeric gives 0.
UINT ParseProfileInt(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) number = number * 10u + uint32_t(text[i] - '0');
    return negative ? 0u - number : number;
}

// A number read: from the recent answers where they hold, else looked up (lookUp(&holdsUntil) gives
// the value's text, LookUp's way) and kept.
template <typename Char, typename ValueLookUp>
UINT NumberRead(const Char* section, const Char* key, int defaultValue, const Char* file, ValueLookUp lookUp)
{
    static thread_local CAD_FAST_TLS std::unique_ptr<RecentNumbers<Char>> recentNumbers;
    if (!recentNumbers) recentNumbers = std::make_unique<RecentNumbers<Char>>();
    RecentNumbers<Char>& recent = *recentNumbers;
    UINT answer = 0;
    if (file && recent.Find(section, key, defaultValue, file, answer)) return answer;
    const uint64_t generation = cadwin::ProfileGeneration();
    int64_t holdsUntil = 0;
    const std::optional<std::string> value = lookUp(&holdsUntil);
    answer = value ? ParseProfileInt(*value) : static_cast<UINT>(defaultValue);
    if (file) recent.Keep(section, key, defaultValue, file, answer, generation, holdsUntil);
    return answer;
}

// Never cuts a UTF-8 sequence in half.
size_t WholeCharacters(const std::string& text, size_t count)
{
    return cadtext::WholeUtf8Prefix(text, count);
}
size_t WholeCharacters(const std::wstring&, size_t count)
{
    return count;
}

// Into the caller's buffer, cut to fit. A listing ends in a second NUL; cut, it still does and
// answers size - 2, as on the real platform.
template <typename Char>
DWORD CopyAnswer(const std::basic_string<Char>& text, bool isList, Char* buffer, DWORD size)
{
    if (!buffer || size == 0) return 0;
    if (!isList) {
        size_t count = WholeCharacters(text, std::min<size_t>(text.size(), size - 1));
        std::copy_n(text.data(), count, buffer);
        buffer[count] = 0;
        return static_cast<DWORD>(count);
    }
    if (text.size() + 1 <= size) {
        std::copy_n(text.data(), text.size(), buffer);
        buffer[text.size()] = 0;
        if (text.empty() && size > 1) buffer[1] = 0;
        return static_cast<DWORD>(text.size());
    }
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    std::copy_n(text.data(), size - 2, buffer);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

bool HoldsLineBreak(const char* text)
{
    return text && std::strpbrk(text, "\r\n");
}

BOOL WriteProfile(const char* section, const char* key, const char* value, const char* file)
{
    if (!file || !*file) return FALSE;
    if (!section) return !key && !value;  // all three null only flushes on the real platform
    // One line each: no outside text may add lines to the file.
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) return FALSE;

    const std::string_view sectionName = cadwin::IniTrim(section);
    if (DeferredFile* deferred = Deferred(file)) {
        cadwin::IniDocument& document = deferred->document;
        bool changed = false;
        if (!key) changed = document.DeleteSection(sectionName);
        else if (!value) changed = document.DeleteKey(sectionName, cadwin::IniTrim(key));
        else changed = document.Set(sectionName, cadwin::IniTrim(key), value);
        if (changed) {
            deferred->exists = deferred->changed = true;
            cadwin::NoteProfileChange();
        }
        return TRUE;
    }

    const std::string path(file);
    cadwin::ProfileRead read = cadwin::ReadProfile(file, ProfilePurpose::kWrite);
    if (read.status == ProfileReadStatus::kUnreadable) return FALSE;
    const std::string_view content = read.text ? read.text->Content() : std::string_view();

    std::optional<cadwin::IniSplice> splice;
    if (!key) {
        splice = cadwin::PlanIniSectionDelete(content, sectionName);
    } else if (!value) {
        splice = cadwin::PlanIniKeyDelete(content, sectionName, cadwin::IniTrim(key));
    } else {
        splice = cadwin::PlanIniSet(content, sectionName, cadwin::IniTrim(key), value);
    }
    if (!splice) return TRUE;  // nothing there to delete
    if (read.text && content.substr(splice->offset, splice->removed) == splice->inserted) return TRUE;

    const bool written = cadwin::WriteFileAtomically(
        path, {content.substr(0, splice->offset), splice->inserted, content.substr(splice->offset + splice->removed)});
    const int error = errno;
    cadwin::ForgetProfile(path);
    errno = error;
    return written ? TRUE : FALSE;
}

// No exception leaves the C interface: a file too large for memory reads as absent, and the last
// error says why a write failed.
template <typename Result, typename Body>
Result Guarded(Result failure, Body body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return failure;
    } catch (...) {
        return failure;
    }
}

std::optional<std::string> Narrow(const wchar_t* text)
{
    if (!text) return std::nullopt;
    return cadtext::Utf8FromWide(text);
}

// The file's name converted once: callers read many keys of one file in a row.
const char* NarrowFileName(const wchar_t* fileName)
{
    if (!fileName) return nullptr;
    static thread_local CAD_FAST_TLS std::wstring lastWide;
    static thread_local CAD_FAST_TLS std::string lastNarrow;
    if (lastWide != fileName) {
        lastWide = fileName;
        lastNarrow = cadtext::Utf8FromWide(fileName);
    }
    return lastNarrow.c_str();
}

// The UTF-8 forms of the last few wide texts asked for, the oldest replaced first.
class RecentConversions {
public:
    const std::string& Narrow(const wchar_t* text)
    {
        const std::wstring_view wanted(text);
        // Asked for in the same turn each time: the entry after the last one found comes first.
        for (size_t step = 0; step < kKept; ++step) {
            const size_t at = (hint_ + step) % kKept;
            Entry& entry = entries_[at];
            if (!entry.used || entry.wide != wanted) continue;
            hint_ = (at + 1) % kKept;
            return entry.narrow;
        }
        Entry& entry = entries_[next_];
        // Marked unused until both forms are in: a conversion that throws leaves no stale pair.
        entry.used = false;
        entry.narrow = cadtext::Utf8FromWide(wanted);
        entry.wide = wanted;
        entry.used = true;
        next_ = (next_ + 1) % kKept;
        hint_ = next_;
        return entry.narrow;
    }

private:
    static constexpr size_t kKept = 8;
    struct Entry {
        std::wstring wide;
        std::string narrow;
        bool used = false;
    };
    Entry entries_[kKept];
    size_t next_ = 0;
    size_t hint_ = 0;
};

const char* Pointer(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}

}  // namespace

UINT GetPrivateProfileIntA(const char* section, const char* keyName, int defaultValue, const char* fileName)
{
    return Guarded(static_cast<UINT>(defaultValue), [&] {
        if (!section || !keyName) return static_cast<UINT>(defaultValue);
        return NumberRead(section, keyName, defaultValue, fileName,
                          [&](int64_t* holdsUntil) { return LookUp(section, keyName, fileName, holdsUntil); });
    });
}

DWORD GetPrivateProfileStringA(const char* section, const char* keyName, const char* defaultText,
                               char* returned, DWORD size, const char* fileName)
{
    return Guarded(DWORD(0), [&] {
        ProfileAnswer answer = AnswerRead(section, keyName, defaultText, fileName);
        return CopyAnswer(answer.text, answer.isList, returned, size);
    });
}

BOOL WritePrivateProfileStringA(const char* section, const char* keyName, const char* value, const char* fileName)
{
    return Guarded(BOOL(FALSE), [&] { return WriteProfile(section, keyName, value, fileName); });
}

UINT GetPrivateProfileIntW(const wchar_t* section, const wchar_t* keyName, int defaultValue,
                           const wchar_t* fileName)
{
    return Guarded(static_cast<UINT>(defaultValue), [&] {
        if (!section || !keyName) return static_cast<UINT>(defaultValue);
        return NumberRead(section, keyName, defaultValue, fileName, [&](int64_t* holdsUntil) {
            // Readers ask for a handful of keys of one section over and over, in turn: keep the
            // conversions of the last few.
            static thread_local CAD_FAST_TLS RecentConversions sections, keys;
            const std::string& narrowSection = sections.Narrow(section);
            const std::string& narrowKey = keys.Narrow(keyName);
            return LookUp(narrowSection.c_str(), narrowKey.c_str(), NarrowFileName(fileName), holdsUntil);
        });
    });
}

DWORD GetPrivateProfileStringW(const wchar_t* section, const wchar_t* keyName, const wchar_t* defaultText,
                               wchar_t* returned, DWORD size, const wchar_t* fileName)
{
    return Guarded(DWORD(0), [&] {
        auto narrowSection = Narrow(section), narrowKey = Narrow(keyName), narrowDefault = Narrow(defaultText);
        ProfileAnswer answer = AnswerRead(Pointer(narrowSection), Pointer(narrowKey), Pointer(narrowDefault),
                                          NarrowFileName(fileName));
        return CopyAnswer(cadtext::WideFromUtf8(answer.text), answer.isList, returned, size);
    });
}

BOOL WritePrivateProfileStringW(const wchar_t* section, const wchar_t* keyName, const wchar_t* value,
                                const wchar_t* fileName)
{
    return Guarded(BOOL(FALSE), [&] {
        auto narrowSection = Narrow(section), narrowKey = Narrow(keyName), narrowValue = Narrow(value);
        return WriteProfile(Pointer(narrowSection), Pointer(narrowKey), Pointer(narrowValue), NarrowFileName(fileName));
    });
}

BOOL BeginDeferredProfileWritesA(const char* fileName)
{
    return Guarded(BOOL(FALSE), [&] {
        if (!fileName || !*fileName || Deferred(fileName)) return FALSE;
        cadwin::ProfileRead read = cadwin::ReadProfile(fileName, ProfilePurpose::kWrite);
        if (read.status == ProfileReadStatus::kUnreadable) return FALSE;
        DeferredFile deferred;
        deferred.exists = read.text != nullptr;
        if (read.text) deferred.document = cadwin::IniDocument(std::string(read.text->Content()));
        DeferredFiles().emplace(fileName, std::move(deferred));
        cadwin::NoteProfileChange();
        return TRUE;
    });
}

BOOL EndDeferredProfileWritesA(const char* fileName)
{
    return Guarded(BOOL(FALSE), [&] {
        DeferredFile* deferred = Deferred(fileName);
        if (!deferred) return FALSE;
        const std::string path(fileName);
        DeferredFile held = std::move(*deferred);
        DeferredFiles().erase(path);
        cadwin::NoteProfileChange();
        if (!held.changed) return TRUE;
        // Writers of thousands of keys write results, which must survive a crash whole.
        const bool written = cadwin::WriteFileAtomically(path, {held.document.Text()}, cadwin::FileSync::kSynced);
        const int error = errno;
        cadwin::ForgetProfile(path);
        errno = error;
        return written ? TRUE : FALSE;
    });
}

BOOL CancelDeferredProfileWritesA(const char* fileName)
{
    return Guarded(BOOL(FALSE), [&] {
        if (!Deferred(fileName)) return FALSE;
        DeferredFiles().erase(DeferredFiles().find(std::string_view(fileName)));
        cadwin::NoteProfileChange();
        return TRUE;
    });
}

BOOL BeginDeferredProfileWritesW(const wchar_t* fileName)
{
    return Guarded(BOOL(FALSE), [&] {
        auto narrow = Narrow(fileName);
        return BeginDeferredProfileWritesA(Pointer(narrow));
    });
}

BOOL EndDeferredProfileWritesW(const wchar_t* fileName)
{
    return Guarded(BOOL(FALSE), [&] {
        auto narrow = Narrow(fileName);
        return EndDeferredProfileWritesA(Pointer(narrow));
    });
}

BOOL CancelDeferredProfileWritesW(const wchar_t* fileName)
{
    return Guarded(BOOL(FALSE), [&] {
        auto narrow = Narrow(fileName);
        return CancelDeferredProfileWritesA(Pointer(narrow));
    });
}
