// An INI text held in memory for many writes: every write gives the bytes that PlanIniSet's splice
// would give on the whole text, and every read what a scan of the text would find, but each costs
// the same however many keys the file holds. The text is kept as its lines, section by section,
// with the first key of each name looked up by hash; the bytes are put together once, at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadwin {

class IniDocument {
public:
    explicit IniDocument(std::string content);
    ~IniDocument();
    IniDocument(IniDocument&&) noexcept;
    IniDocument& operator=(IniDocument&&) noexcept;

    // Sets key=value in the first section of the name (made at the end of the text when there is
    // none); section and key without their blanks. False when the bytes stay as they were.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key's line, or the whole section; false when there is nothing to remove.
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // Read as a scan of the text reads: the first section of a name, its first key. Blanks
    // dropped, quotes still on; views stay valid until the next change.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
    std::optional<std::vector<std::string_view>> Keys(std::string_view section) const;
    std::vector<std::string_view> Sections() const;

    std::string Text() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace cadwin
