// The display lists of the open documents, one per document, built when a window first draws it
// and again once its drawing has changed.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

class AcApDocument;
class DisplayList;

class DisplayListCache {
public:
    DisplayListCache();
    ~DisplayListCache();

    const DisplayList& displayList(AcApDocument* document);
    // Moves on whenever a list is built, so that a window can tell its picture is out of date.
    uint64_t serial(const AcApDocument* document) const;
    void forget(const AcApDocument* document);

private:
    struct Entry {
        unsigned long long changeCount = 0;
        uint64_t serial = 0;
        std::unique_ptr<DisplayList> list;
    };
    std::unordered_map<const AcApDocument*, Entry> m_entries;
    uint64_t m_nextSerial = 1;
};
