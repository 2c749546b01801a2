// The value kind under which the comparison compares each group code, as the host's result-type
// codes: 5001 real, 5003 short, 5005 string, 5006 entity name, 5009 3D point, 5010 long, and
// 5000 for groups that are never compared.
#pragma once

constexpr int kGroupValueTypeSize = 1072;

// Codes 0 to 1071 from the table; a negative code maps to itself, 1072 to 4999 to 5000, and 5000
// or more to itself.
int GroupValueType(int groupCode);
