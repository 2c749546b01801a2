/*
 * Keeps one built display list for each document and hands it out by reference, building it again
 * when the database's change count differs from the count stored with it.
 */
#include "DisplayListCache.h"

#include "DisplayList.h"
#include "DisplayListBuilder.h"

#include <acdocman.h>
#include <hostapp.h>

DisplayListCache::DisplayListCache() = default;
DisplayListCache::~DisplayListCache() = default;

const DisplayList& DisplayListCache::displayList(AcApDocument* document)
{
    // Static, so that the reference returned for a null document stays valid.
    static const DisplayList kNothing;
    if (!document) return kNothing;
    Entry& entry = m_entries[document];
    const unsigned long long changes = arx::DatabaseChangeCount(document->database());
    if (!entry.list || entry.changeCount != changes) {
        entry.list = BuildDisplayList(document->database());
        entry.changeCount = changes;
        entry.serial = m_nextSerial++;
    }
    return *entry.list;
}

uint64_t DisplayListCache::serial(const AcApDocument* document) const
{
    auto found = m_entries.find(document);
    // 0 means no list yet: built lists are numbered from 1.
    return found == m_entries.end() ? 0 : found->second.serial;
}

void DisplayListCache::forget(const AcApDocument* document)
{
    m_entries.erase(document);
}
