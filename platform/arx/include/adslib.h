// Data lists: entities as lists of (group code, value) items, named by entity names that are
// unique across every loaded drawing.
#pragma once

#include "AdAChar.h"
#include "dbid.h"

#include <cstdint>
#include <memory>

typedef double ads_real;
typedef ads_real ads_point[3];
typedef int64_t ads_name[2];


// Result types and status codes.
#define RTNONE 5000
#define RTREAL 5001
#define RTPOINT 5002
#define RTSHORT 5003
#define RTANG 5004
#define RTSTR 5005
#define RTENAME 5006
#define RTPICKS 5007
#define RTORINT 5008
#define RT3DPOINT 5009
#define RTLONG 5010
#define RTVOID 5014
#define RTLB 5016
#define RTLE 5017
#define RTDXF0 5020
#define RTRESBUF 5023
#define RTINT64 5031
#define RTNORM 5100
#define RTERROR (-5001)
#define RTCAN (-5002)
#define RTREJ (-5003)
#define RTFAIL (-5004)
#define RTKWORD (-5005)

struct ads_binary {
    short clen;
    char* buf;
};

union ads_u_val {
    ads_real rreal;
    ads_real rpoint[3];
    short rint;
    ACHAR* rstring;
    int64_t rlname[2];
    int32_t rlong;
    int64_t mnInt64;
    ads_binary rbinary;
};

struct resbuf {
    resbuf* rbnext;
    short restype;
    ads_u_val resval;
};

// The value kind the host gives a group code in a data list (RTREAL, RTSHORT, RTSTR, RTENAME,
// RT3DPOINT, RTLONG, RTINT64, RTRESBUF for binary chunks, RTNONE for codes without a value).
int acdbGroupCodeValueType(int groupCode);

// A list of one item, and the release of a whole list (the list's strings and chunks included).
resbuf* acutNewRb(int type);
resbuf* acutBuildList(int type, ...);  // pairs of (type, value), ended by 0; strings and shorts only
int acutRelRb(resbuf* list);

// Threads: acdbGetAdsName, acdbGetObjectId, acdbEntGetX, acdbEntGet, acdbEntNext, acutRelRb and
// acdbGroupCodeValueType may be called from several threads at once while no database changes:
// no thread meanwhile opens an object for write or upgrades an open to write, closes or downgrades
// one so opened, appends, erases, loads or saves, or makes or drops a database. They only read the
// databases, their records, tags and handles. The items a thread releases wait for its own next
// lists, so a list may be released on a thread other than the one that built it. One thread may
// meanwhile open objects for read and close them: that changes only the objects' open-for-read
// counts, which these calls do not read; opening, for read too, is for one thread at a time
// (dbmain.h). The other calls here are not made to be called side by side.
int acdbGetAdsName(ads_name name, AcDbObjectId id);
int acdbGetObjectId(AcDbObjectId& id, const ads_name name);
// The entity's data list: -1 entity name, then its groups as the host's list for its class gives
// them whatever wrote the file (points as one item), then -3 and the extended data of the
// applications asked for ("*": all). Fails (null) for
// an unknown name, an erased entity, or one open for write.
resbuf* acdbEntGetX(const ads_name name, const resbuf* applications);
resbuf* acdbEntGet(const ads_name name);
// The entity after `name` in its drawing's entity sequence, sub-entities right after their owner;
// with a null name, the drawing's first entity (of the most recently loaded drawing).
int acdbEntNext(const ads_name name, ads_name next);
int acdbHandEnt(const ACHAR* handle, ads_name name);
int acdbNameClear(ads_name name);
bool acdbNameNil(const ads_name name);
#define ads_name_set(from, to) ((to)[0] = (from)[0], (to)[1] = (from)[1])
#define ads_name_equal(a, b) ((a)[0] == (b)[0] && (a)[1] == (b)[1])

// ---- The stand-in's own ---------------------------------------------------------------------------
namespace arx {
// A data list held for a scope (what acdbEntGetX or acutBuildList gave): released whole with
// acutRelRb on every way out. The host's headers have no such holder: a port defines these two.
struct ResbufRelease {
    void operator()(resbuf* list) const { acutRelRb(list); }
};
typedef std::unique_ptr<resbuf, ResbufRelease> ResbufList;
}  // namespace arx
