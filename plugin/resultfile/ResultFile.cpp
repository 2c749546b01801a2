#include "resultfile/ResultFile.h"

#include "module/CheckedProfileRead.h"

#include <standin_os.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

namespace {

// Every text fetched from the file goes through a buffer of this size.
constexpr DWORD kValueBufferSize = 1024;

TString DecimalText(int value)
{
    char digits[16];
    int length = std::snprintf(digits, sizeof digits, "%d", value);
    return TString(digits, digits + length);
}

// The number an entry key stands for, when it is one that "%d" of some i in [0, count) gives.
bool IsEntryKey(const TString& key, int count, int& number)
{
    if (key.empty() || key.size() > 10 || (key[0] == _T('0') && key.size() > 1)) return false;
    long long value = 0;
    for (TCHAR c : key) {
        if (c < _T('0') || c > _T('9')) return false;
        value = value * 10 + (c - _T('0'));
    }
    if (value >= count) return false;
    number = static_cast<int>(value);
    return true;
}

// The entry numbers below count that the section holds keys for, ascending and each once: the very
// entries a walk over 0 .. count - 1 would find, in its order. The walk itself is bounded by the
// keys the file holds, so a hand-edited count (2147483647, say) costs nothing.
std::vector<int> EntryNumbersInFile(const TCHAR* section, int count, const TCHAR* resultFilePath)
{
    // Room for the names "0" to count - 1 at the first try (a hand-edited count gets no more than a
    // few megabytes), and four times as much at each try after: each try lists the whole section.
    const size_t expected = static_cast<size_t>(std::min(count, 1 << 20)) * (DecimalText(count).size() + 1) + 2;
    std::vector<TCHAR> names(std::max<size_t>(4096, expected));
    for (;;) {
        DWORD length = CheckedProfileRead([&] {
            return GetPrivateProfileString(section, nullptr, _T(""), names.data(), static_cast<DWORD>(names.size()),
                                           resultFilePath);
        });
        if (length + 2 < names.size()) break;
        names.resize(names.size() * 4);  // the list was cut to the buffer
    }
    std::vector<int> numbers;
    for (const TCHAR* name = names.data(); *name; name += _tcslen(name) + 1) {
        int number = 0;
        if (IsEntryKey(name, count, number)) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

}  // namespace

bool WriteResultFilePaths(const TCHAR* oldResultDrawing, const TCHAR* newResultDrawing,
                          const TCHAR* resultFilePath)
{
    return WritePrivateProfileString(RESULT_SECTION_FILE, RESULT_KEY_OLD, oldResultDrawing, resultFilePath) &&
           WritePrivateProfileString(RESULT_SECTION_FILE, RESULT_KEY_NEW, newResultDrawing, resultFilePath);
}

bool WriteResultEntry(const TCHAR* section, int index, const TCHAR* handleText, const TCHAR* typeName,
                      const TCHAR* resultFilePath)
{
    TString value(handleText);
    value += _T('_');
    value += typeName;
    return WritePrivateProfileString(section, DecimalText(index).c_str(), value.c_str(), resultFilePath);
}

bool WriteResultCounts(int diffCount, int deleteCount, int addCount, const TCHAR* resultFilePath)
{
    return WritePrivateProfileString(RESULT_SECTION_COUNT, RESULT_SECTION_DIFF, DecimalText(diffCount).c_str(),
                                     resultFilePath) &&
           WritePrivateProfileString(RESULT_SECTION_COUNT, RESULT_SECTION_DELETE, DecimalText(deleteCount).c_str(),
                                     resultFilePath) &&
           WritePrivateProfileString(RESULT_SECTION_COUNT, RESULT_SECTION_ADD, DecimalText(addCount).c_str(),
                                     resultFilePath);
}

bool WriteResultPair(const TCHAR* oldHandleText, const TCHAR* newHandleText, const TCHAR* resultFilePath)
{
    return WritePrivateProfileString(RESULT_SECTION_PAIR, oldHandleText, newHandleText, resultFilePath);
}

bool ForgetResultPairs(const TCHAR* resultFilePath)
{
    TCHAR names[4] = {0};
    if (GetPrivateProfileString(RESULT_SECTION_PAIR, nullptr, _T(""), names, 4, resultFilePath) == 0) return true;
    return WritePrivateProfileString(RESULT_SECTION_PAIR, nullptr, nullptr, resultFilePath) != FALSE;
}

TString ReadResultPair(const TCHAR* oldHandleText, const TCHAR* resultFilePath)
{
    TCHAR value[kValueBufferSize] = {0};
    GetPrivateProfileString(RESULT_SECTION_PAIR, oldHandleText, _T(""), value, kValueBufferSize, resultFilePath);
    return TString(value);
}

bool WriteResultLoss(int index, const ResultLoss& loss, const TCHAR* resultFilePath)
{
    constexpr unsigned kLargestCount = 999999999;  // what reading takes back
    TString value = loss.drawing + _T('_') + DecimalText(static_cast<int>(std::min(loss.count, kLargestCount))) + _T('_');
    value += loss.typeName;
    return WritePrivateProfileString(RESULT_SECTION_LOSS, DecimalText(index).c_str(), value.c_str(), resultFilePath);
}

std::vector<ResultLoss> ReadResultLosses(const TCHAR* resultFilePath)
{
    std::vector<ResultLoss> losses;
    // A drawing holds a few dozen entity types at most; a hand-edited file gets no further.
    constexpr int kMostEntries = 10000;
    for (int index = 0; index < kMostEntries; ++index) {
        TCHAR value[kValueBufferSize] = {0};
        const TString key = DecimalText(index);
        const DWORD length = CheckedProfileRead([&] {
            return GetPrivateProfileString(RESULT_SECTION_LOSS, key.c_str(), _T(""), value, kValueBufferSize,
                                           resultFilePath);
        });
        if (length == 0) break;
        const TString entry(value);
        const size_t first = entry.find(_T('_'));
        const size_t second = first == TString::npos ? TString::npos : entry.find(_T('_'), first + 1);
        if (second == TString::npos || second + 1 == entry.size()) continue;
        const TString drawing = entry.substr(0, first);
        const TString digits = entry.substr(first + 1, second - first - 1);
        if ((drawing != RESULT_KEY_OLD && drawing != RESULT_KEY_NEW) || digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of(_T("0123456789")) != TString::npos)
            continue;
        unsigned count = 0;
        for (TCHAR digit : digits) count = count * 10 + static_cast<unsigned>(digit - _T('0'));
        losses.push_back({drawing, count, entry.substr(second + 1)});
    }
    return losses;
}

std::vector<ResultRow> ReadResultSection(const TCHAR* section, const TCHAR* resultFilePath)
{
    std::vector<ResultRow> rows;
    // A negative count (only a hand edit makes one) means no entries.
    const int count = static_cast<int>(
        CheckedProfileRead([&] { return GetPrivateProfileInt(RESULT_SECTION_COUNT, section, 0, resultFilePath); }));
    if (count <= 0) return rows;

    for (int number : EntryNumbersInFile(section, count, resultFilePath)) {
        TCHAR value[kValueBufferSize] = {0};
        const TString key = DecimalText(number);
        CheckedProfileRead([&] {
            return GetPrivateProfileString(section, key.c_str(), _T(""), value, kValueBufferSize, resultFilePath);
        });
        const TString entry(value);
        const size_t underscore = entry.find(_T('_'));
        if (underscore == TString::npos) continue;
        rows.push_back({entry.substr(0, underscore), entry.substr(underscore + 1), TString(section)});
    }
    return rows;
}

DeferredResultWrites::DeferredResultWrites(const TCHAR* resultFilePath)
    : m_path(resultFilePath ? resultFilePath : _T("")), m_uncaught(std::uncaught_exceptions())
{
    m_deferred = !m_path.empty() && BeginDeferredProfileWrites(m_path.c_str());
}

DeferredResultWrites::~DeferredResultWrites()
{
    // Left by an exception (an allocation that failed): what is held is half a result, and stays
    // unwritten.
    if (m_deferred && std::uncaught_exceptions() > m_uncaught) {
        m_deferred = false;
        CancelDeferredProfileWrites(m_path.c_str());
        return;
    }
    finish();
}

bool DeferredResultWrites::finish()
{
    if (!m_deferred) return true;
    m_deferred = false;
    return EndDeferredProfileWrites(m_path.c_str()) != FALSE;
}
