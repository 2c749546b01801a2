/*
 * Keeps one table of memory blocks, keyed by address, for both folder id lists and plain shell
 * allocations. Lookups compare the address without reading through it, so a stale or foreign
 * pointer is simply not found. Erasing an entry, through CoTaskMemFree or the allocator's Free,
 * releases its memory.
 */
#include "ItemIdList.h"

#include "standin_os.h"

#include <map>
#include <memory>
#include <vector>

struct ITEMIDLIST {
    std::string path;
};

namespace cadmfc {
namespace {

struct Block {
    // Set only for an id list; null in a block from Alloc, which is how PathOfItemIdList tells
    // them apart.
    std::unique_ptr<ITEMIDLIST> list;
    std::vector<unsigned char> bytes;
};

std::map<const void*, Block>& Blocks()
{
    static std::map<const void*, Block> blocks;
    return blocks;
}

class ShellAllocator : public IMalloc {
public:
    void* Alloc(size_t size) override
    {
        Block block;
        // At least one byte, so that a request for 0 still gets a real address as its key. Moving
        // the vector into the table keeps that address.
        block.bytes.resize(std::max<size_t>(size, 1));
        void* memory = block.bytes.data();
        Blocks().emplace(memory, std::move(block));
        return memory;
    }
    void Free(void* memory) override { Blocks().erase(memory); }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

}  // namespace

LPITEMIDLIST NewItemIdList(const std::string& utf8Path)
{
    Block block;
    block.list = std::make_unique<ITEMIDLIST>(ITEMIDLIST{utf8Path});
    ITEMIDLIST* list = block.list.get();
    Blocks().emplace(list, std::move(block));
    return list;
}

const std::string* PathOfItemIdList(LPCITEMIDLIST list)
{
    const auto found = Blocks().find(list);
    return found != Blocks().end() && found->second.list ? &found->second.list->path : nullptr;
}

}  // namespace cadmfc

BOOL SHGetPathFromIDListEx(LPCITEMIDLIST list, LPTSTR path, DWORD size, int)
{
    if (!path || size == 0) return FALSE;
    // Cleared before the lookup, so a later failure leaves an empty string.
    path[0] = 0;
    const std::string* folder = cadmfc::PathOfItemIdList(list);
    if (!folder) return FALSE;
    const std::basic_string<TCHAR> text = cadtext::FromUtf8(*folder);
    // A path that does not fit is a failure, never a cut path.
    if (text.size() >= size) return FALSE;
    cadtext::CopyToBuffer(text, path, size);
    return TRUE;
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPTSTR path)
{
    return SHGetPathFromIDListEx(list, path, MAX_PATH, 0);
}

void CoTaskMemFree(void* memory)
{
    cadmfc::Blocks().erase(memory);
}

HRESULT SHGetMalloc(LPMALLOC* allocator)
{
    static cadmfc::ShellAllocator shell;
    if (!allocator) return E_FAIL;
    *allocator = &shell;
    return S_OK;
}
