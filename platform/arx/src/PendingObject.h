// The data of an object made with `new` and not yet appended to a database: its groups as
// (code, text in the form of an ASCII DXF value line), turned into the drawing's tags on append.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace arx {

class PendingObject {
public:
    std::string typeName;   // "LINE"
    std::string subclass;   // "AcDbLine"
    std::vector<std::pair<int16_t, std::string>> groups;
};

}  // namespace arx
