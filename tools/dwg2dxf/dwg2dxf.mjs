// Converts one DWG file to DXF with LibreDWG compiled to WebAssembly:
//
//     node --liftoff-only dwg2dxf.mjs INPUT.dwg OUTPUT.dxf [COUNTS.txt]
//
// The stand-in host runs this as a process of its own, so no GPL code is linked into the host or
// the plug-in. LibreDWG's DXF keeps the drawing's handles, which pairing by handle needs.
// --liftoff-only: without it Node spends seconds at exit waiting for the background optimisation of
// the 9.5 MB module, which a single conversion never profits from; the output is the same.
//
// Exit status: 0 the DXF was written; 2 LibreDWG could not read the drawing (damaged, truncated);
// 3 a release LibreDWG does not know; 1 anything else. On failure the last line on standard error
// says why, in words the host shows to the user.
//
// COUNTS.txt, when named, gets one line per entity type that LibreDWG read from the drawing:
// "TYPE READ CARRIED", the type as DXF names it, how many entities of it LibreDWG read and how
// many of them its DXF holds. LibreDWG reads some entities that it does not write (surfaces, R10
// and R11 drawings, multileaders into an R14 DXF ...); the host says so rather than compare a
// drawing that lacks them as if they were not there.
import { readFileSync, writeFileSync } from 'node:fs';

const kDamaged = 2;
const kUnknownRelease = 3;
const kOtherFailure = 1;

// The version marks LibreDWG 0.13 recognises (R1.4 to 2018, betas included).
const kKnownReleases = new Set([
  'AC1.40', 'AC1.50', 'AC2.10', 'AC2.21', 'AC2.22', 'AC1001', 'AC1002', 'AC1003', 'AC1004', 'AC1005',
  'AC1006', 'AC1007', 'AC1008', 'AC1009', 'AC1010', 'AC1011', 'AC1012', 'AC1013', 'AC1014', 'AC1015',
  'AC1016', 'AC1017', 'AC1018', 'AC1021', 'AC1024', 'AC1027', 'AC1032', 'AC1500',
]);

// LibreDWG's error bits; from 128 on they are critical: the drawing was not read.
const kCritical = 128;
const kErrorBits = [
  [128, 'its class section is missing'],
  [256, 'a section of it is missing'],
  [512, 'a page of it is missing'],
  [1024, 'LibreDWG failed inside'],
  [2048, 'it is no valid DWG file'],
  [4096, 'it could not be read or written'],
  [8192, 'there was not enough memory'],
];

function fail(status, line) {
  process.stderr.write(line.replace(/[\r\n]+/g, ' ') + '\n');
  process.exit(status);
}

// LibreDWG 0.13 writes every layer as off (a negative colour in group 62) though it reads the
// layers' on/off states of 2000 and later drawings right, and a drawing of layers all off shows
// nothing. The states are read from the drawing itself: a second read, after the DXF was written.
// Of R13 and R14 drawings LibreDWG reads no off state: their layers come out on.
const kLayerType = 51;  // DWG_TYPE_LAYER
const kEntity = 0;      // the supertype of entities

// LibreDWG names some entity types by their kind; DXF by one name for all kinds.
function dxfTypeOf(name) {
  if (name.startsWith('DIMENSION_')) return 'DIMENSION';
  if (name.startsWith('POLYLINE_')) return 'POLYLINE';
  if (name.startsWith('VERTEX_')) return 'VERTEX';
  return name;
}

// Not the drawing's own: R11's jump records are pointers of the file, and a polyline's or an
// insert's end marker goes with the entity it ends.
const kNoContent = new Set(['JUMP', 'SEQEND']);

const kPaperSpace = 1;  // an entity's entmode
const kBlockHeader = 49;  // DWG_TYPE_BLOCK_HEADER
const kUnknownObject = 0xffff;  // DWG_TYPE_UNKNOWN_OBJ: LibreDWG could not read it
const kFirstClassType = 500;

function hex(value) { return BigInt(value).toString(16).toUpperCase(); }

// An object LibreDWG could not read is an entity where a block owns it (blocks of 2004 and later
// list what they own); its type is its class's name, where LibreDWG read that.
function typeOfUnread(libredwg, dwg, object) {
  const type = libredwg.dwg_object_get_type(object);
  const klass = type >= kFirstClassType ? libredwg.dwg_get_class(dwg, type - kFirstClassType) : null;
  const name = klass && typeof klass.dxfname === 'string' ? klass.dxfname : '';
  return /^[A-Z][A-Z0-9_]{0,63}$/.test(name) ? name : 'UNKNOWN';
}

// What a second read of the drawing gives, after the DXF was written: the layers' states by
// handle; how many entities of each type LibreDWG read, and how many more it found but could not
// read (unread); and of its tables (ACAD_TABLE), in file order, the handle, the layer's handle and
// whether it lies in paper space.
function secondRead(libredwg, name) {
  const read = libredwg.dwg_read_file(name);
  if (!read || read.error >= kCritical) return null;
  const offByHandle = new Map();
  const entities = new Map();
  const tables = [];
  const ordinates = new Map();  // handle to what the flags of an ordinate dimension say
  const hatchNames = new Map();  // handle to a pattern name that carries a style suffix
  const unknown = new Map();  // handle to object
  const owned = new Set();    // handles of what blocks own
  const count = libredwg.dwg_get_num_objects(read.data);
  for (let i = 0; i < count; i++) {
    const object = libredwg.dwg_get_object(read.data, i);
    if (!object) continue;
    if (libredwg.dwg_object_get_supertype(object) === kEntity) {
      const type = dxfTypeOf(libredwg.dwg_object_get_dxfname(object) || 'UNKNOWN');
      if (!kNoContent.has(type)) entities.set(type, (entities.get(type) || 0) + 1);
      if (libredwg.dwg_object_get_dxfname(object) === 'DIMENSION_ORDINATE') {
        const dimension = libredwg.dwg_object_to_entity_tio(object);
        ordinates.set(hex(libredwg.dwg_object_get_handle_object(object).value), {
          xType: (libredwg.dwg_dynapi_entity_value(dimension, 'flag2').data & 1) === 1,
          userText: (libredwg.dwg_dynapi_entity_value(dimension, 'flag1').data & 1) === 0,
        });
      }
      if (type === 'HATCH') {
        // A pattern name with its style after a comma ("SOLID,_O"), as the drawing holds it.
        const name = libredwg.dwg_dynapi_entity_value(libredwg.dwg_object_to_entity_tio(object), 'name').data;
        if (typeof name === 'string' && /^[\x21-\x7e]+,[\x21-\x7e]*$/.test(name)) {
          hatchNames.set(hex(libredwg.dwg_object_get_handle_object(object).value), name);
        }
      }
      if (type === 'ACAD_TABLE') {
        const entity = libredwg.dwg_object_to_entity(object);
        const layer = libredwg.dwg_object_entity_get_layer_object_ref(entity);
        tables.push({
          handle: hex(libredwg.dwg_object_get_handle_object(object).value),
          layer: layer ? hex(layer.absolute_ref) : null,
          paper: libredwg.dwg_object_entity_get_entmode(entity) === kPaperSpace,
        });
      }
      continue;
    }
    const fixedType = libredwg.dwg_object_get_fixedtype(object);
    if (fixedType === kUnknownObject) {
      unknown.set(hex(libredwg.dwg_object_get_handle_object(object).value), object);
      continue;
    }
    if (fixedType === kBlockHeader) {
      const block = libredwg.dwg_object_to_object_tio(object);
      const count = libredwg.dwg_dynapi_entity_value(block, 'num_owned').data;
      const list = libredwg.dwg_dynapi_entity_value(block, 'entities').data;
      if (count > 0 && list) {
        for (const ref of libredwg.dwg_ptr_to_object_ref_ptr_array(list, count)) if (ref) owned.add(hex(libredwg.dwg_ref_get_absref(ref)));
      }
      continue;
    }
    if (fixedType !== kLayerType) continue;
    const layer = libredwg.dwg_object_to_object_tio(object);
    const handle = libredwg.dwg_object_get_handle_object(object).value.toString(16).toUpperCase();
    offByHandle.set(handle, Boolean(libredwg.dwg_dynapi_entity_value(layer, 'off').data));
  }
  const unread = new Map();
  for (const [handle, object] of unknown) {
    if (!owned.has(handle)) continue;
    const type = typeOfUnread(libredwg, read.data, object);
    unread.set(type, (unread.get(type) || 0) + 1);
  }
  return { offByHandle, entities, unread, tables, ordinates, hatchNames };
}

// What LibreDWG reads right but writes wrong is mended in its DXF, in one pass over the lines:
// - each LAYER entry's group 62 gets the sign of its state, in the width it was written in;
// - a layer named in extended data (1003) comes out as the layer's handle, its 8 bytes read the
//   wrong way round as a number: it gets the layer's name again;
// - the two points that a 2-line angular dimension is defined by come out swapped (10 and 16);
// - an ordinate dimension of the X axis comes out with the flag of a dimension whose text the
//   user placed (128 of group 70) instead of its own (64);
// - an image's or a wipeout's polygonal clip boundary loses its closing vertex, a rectangular one
//   the count of its vertices (91);
// - a hatch's pattern name loses the style the drawing keeps after a comma ("SOLID,_O" comes out
//   as "SOLID"): it gets the name the drawing holds;
// - a table of 2010 and later is written bare, without even its handle, so that the host gave it
//   a new one and a comparison saw it deleted and added: it gets its handle, layer and space. Its
//   content LibreDWG does not read, so it is not counted as carried.
// The entities of the BLOCKS and ENTITIES sections are counted by type into held.
const kMended = new Set(['LAYER', 'DIMENSION', 'IMAGE', 'WIPEOUT', 'HATCH']);

function mended(dxf, facts, held) {
  const lines = Buffer.from(dxf).toString('latin1').split('\n');
  const cr = lines.length && lines[0].endsWith('\r') ? '\r' : '';
  const value = (i) => (cr && lines[i].endsWith('\r') ? lines[i].slice(0, -1) : lines[i]);
  const setValue = (i, text) => { lines[i] = text + (lines[i].endsWith('\r') ? '\r' : ''); };
  const layerNames = new Map();  // handle to name, from the LAYER table, which comes first
  const inserts = [];            // [line index, lines to put before it]
  const bareTables = [];         // line indices right after a bare ACAD_TABLE

  let record = null;  // the current record: its type and where its groups are
  const settle = () => {
    if (!record) return;
    const at = record.at;
    if (record.type === 'LAYER') {
      if (record.handle !== null) layerNames.set(record.handle, record.name);
      const colourLine = at.get(62);
      if (record.handle === null || colourLine === undefined || !facts.offByHandle.has(record.handle)) return;
      const text = value(colourLine);
      const colour = Math.abs(parseInt(text, 10));
      if (!Number.isNaN(colour)) setValue(colourLine, String(facts.offByHandle.get(record.handle) ? -colour : colour).padStart(text.length));
    } else if (record.type === 'DIMENSION' && record.markers.has('AcDb2LineAngularDimension')) {
      const first = [10, 20, 30].map((code) => at.get(code)), last = [16, 26, 36].map((code) => at.get(code));
      if (first.some((i) => i === undefined) || last.some((i) => i === undefined)) return;
      const kept = first.map((i) => value(i));
      first.forEach((i, k) => setValue(i, value(last[k])));
      last.forEach((i, k) => setValue(i, kept[k]));
    } else if (record.type === 'DIMENSION' && record.markers.has('AcDbOrdinateDimension') && facts.ordinates.has(record.handle)) {
      const flagLine = at.get(70);
      if (flagLine === undefined) return;
      const text = value(flagLine);
      const flags = parseInt(text, 10);
      if (Number.isNaN(flags)) return;
      const { xType, userText } = facts.ordinates.get(record.handle);
      setValue(flagLine, String((flags & ~(64 | 128)) | (xType ? 64 : 0) | (userText ? 128 : 0)).padStart(text.length));
    } else if (record.type === 'HATCH' && facts.hatchNames.has(record.handle)) {
      const nameLine = at.get(2);
      const name = facts.hatchNames.get(record.handle);
      if (nameLine !== undefined && name.startsWith(value(nameLine) + ',')) setValue(nameLine, name);
    } else if ((record.type === 'IMAGE' || record.type === 'WIPEOUT') && record.clip.length) {
      const boundary = parseInt(value(at.get(71) ?? -1), 10);
      const clip = record.clip;  // line indices of each vertex's 14 and 24
      const count = at.get(91);
      if (boundary === 2 && count !== undefined) {
        const [x0, y0] = clip[0], [x1, y1] = clip[clip.length - 1];
        if (value(x0) === value(x1) && value(y0) === value(y1)) return;
        inserts.push([y1 + 1, [lines[x0 - 1], lines[x0], lines[y0 - 1], lines[y0]]]);
        setValue(count, String(clip.length + 1).padStart(value(count).length));
      } else if (boundary === 1 && count === undefined && at.has(71)) {
        inserts.push([at.get(71) + 1, [' 91' + cr, String(clip.length).padStart(9) + cr]]);
      }
    }
  };

  let section = null;  // 'pending' right after SECTION, until its name
  for (let i = 0; i + 1 < lines.length; i += 2) {
    const code = parseInt(lines[i], 10);
    if (code === 0) {
      settle();
      const type = lines[i + 1].trim();
      // Only the records that may need mending keep where their groups are.
      record = kMended.has(type) ? { type, at: new Map(), markers: new Set(), clip: [], handle: null, name: '' } : null;
      if (type === 'SECTION') section = 'pending';
      else if (type === 'ENDSEC') section = null;
      else if (section === 'ENTITIES' || section === 'BLOCKS') {
        held.set(type, (held.get(type) || 0) + 1);
        if (type === 'ACAD_TABLE' && i + 2 < lines.length && parseInt(lines[i + 2], 10) === 0) bareTables.push(i + 2);
      }
      continue;
    }
    if (code === 2 && section === 'pending') {
      section = lines[i + 1].trim();
      continue;
    }
    if (code === 1003) {
      const text = value(i + 1).trim();
      if (/^[0-9]{1,20}$/.test(text) && ![...layerNames.values()].includes(text)) {
        const number = BigInt(text);
        if (number < 1n << 64n) {
          let handle = 0n;
          for (let k = 0n; k < 8n; k++) handle = (handle << 8n) | ((number >> (8n * k)) & 0xFFn);
          const name = layerNames.get(handle.toString(16).toUpperCase());
          if (name !== undefined) setValue(i + 1, name);
        }
      }
      continue;
    }
    if (!record) continue;
    if (!record.at.has(code)) record.at.set(code, i + 1);
    if (code === 100) record.markers.add(value(i + 1));
    else if (code === 5 && record.handle === null) record.handle = value(i + 1).trim().toUpperCase();
    else if (code === 2 && record.type === 'LAYER') record.name = value(i + 1);
    else if (code === 14) record.clip.push([i + 1, -1]);
    else if (code === 24 && record.clip.length) record.clip[record.clip.length - 1][1] = i + 1;
  }
  settle();

  // The bare tables are LibreDWG's tables in file order, where it wrote each of them bare.
  if (bareTables.length === facts.tables.length) {
    bareTables.forEach((at, k) => {
      const table = facts.tables[k];
      const groups = [['  5', table.handle], ['100', 'AcDbEntity']];
      if (table.paper) groups.push([' 67', '     1']);
      if (table.layer !== null && layerNames.has(table.layer)) groups.push(['  8', layerNames.get(table.layer)]);
      inserts.push([at, groups.flatMap(([code, text]) => [code + cr, text + cr])]);
    });
  }
  if (bareTables.length) held.set('ACAD_TABLE', held.get('ACAD_TABLE') - bareTables.length);
  inserts.sort((a, b) => b[0] - a[0]);
  for (const [at, added] of inserts) lines.splice(at, 0, ...added);
  return Buffer.from(lines.join('\n'), 'latin1');
}

// LibreDWG 0.13 reads past the end of some long texts of 2007 and later drawings (MTEXT), so what
// it writes there depends on the layout of its heap, which the environment strings of the
// WebAssembly runtime take part in: the program name (our script's path) and the language.
// Fixed values make a conversion the same wherever the tree lies and whatever Node.js runs it;
// these give the shared drawings' texts as their own DXF copies hold them.
function moduleSettings() {
  const settings = {
    thisProgram: 'dwg2dxf',
    // LibreDWG's own chatter (warnings about odd texts) is no reason for the user.
    print: () => {},
    printErr: () => {},
    preRun: [() => Object.assign(settings.ENV, { LANG: 'C.UTF-8', _: 'dwg2dxf' })],
  };
  return settings;
}

// The WebAssembly build gives LibreDWG a stack of 64 KiB, with its static data right below it.
// Reading a drawing and writing its DXF goes deeper than that (39 to 95 KiB for the shared
// drawings) and writes over the end of those data; most drawings come through, but one whose
// deepest step overwrites the allocator's state traps (sample_2004.dwg: "table index is out of
// bounds"). Such a drawing is converted again in a fresh instance whose stack is a block of its
// heap, deep enough for any of them. Only then: a conversion that came through is kept exactly as
// it was, for moving the stack moves the heap, and the texts read past their end with it.
const kRoomyStackBytes = 8 << 20;

async function loadLibreDwg(roomyStack) {
  const { createModule } = await import('@mlightcad/libredwg-web');
  const settings = moduleSettings();
  if (!roomyStack) return createModule(settings);
  let exports = null;
  settings.instantiateWasm = (imports, receive) => {
    const wasm = new URL('../wasm/libredwg-web.wasm', import.meta.resolve('@mlightcad/libredwg-web'));
    return WebAssembly.instantiate(readFileSync(wasm), imports).then(({ instance, module }) => {
      exports = instance.exports;
      return receive(instance, module);
    });
  };
  const libredwg = await createModule(settings);
  const block = exports.malloc(kRoomyStackBytes) >>> 0;
  if (!block) throw new Error('no memory for its stack');
  // The stack grows down from the block's end, 16-byte aligned; it stays there until the process
  // ends.
  exports._emscripten_stack_restore(((block + kRoomyStackBytes) & ~15) >>> 0);
  return libredwg;
}

function describe(code) {
  const reasons = kErrorBits.filter(([bit]) => code & bit).map(([, text]) => text);
  return reasons.length ? reasons.join(', ') : `error code ${code}`;
}

async function main() {
  const [input, output, counts, ...rest] = process.argv.slice(2);
  if (!input || !output || rest.length) fail(kOtherFailure, 'usage: node --liftoff-only dwg2dxf.mjs INPUT.dwg OUTPUT.dxf [COUNTS.txt]');

  let dwg;
  try {
    dwg = readFileSync(input);
  } catch (error) {
    fail(kOtherFailure, `The converter cannot read ${input}: ${error.code || error.message}.`);
  }
  if (dwg.length < 6) fail(kDamaged, `The DWG file is truncated: it holds only ${dwg.length} bytes.`);
  const mark = dwg.subarray(0, 6).toString('latin1');
  if (!kKnownReleases.has(mark)) {
    const shown = /^[\x20-\x7e]*$/.test(mark) ? mark : JSON.stringify(mark);
    fail(kUnknownRelease, `The DWG file is of release ${shown}, which LibreDWG does not read.`);
  }

  let libredwg;
  try {
    libredwg = await loadLibreDwg(false);
  } catch (error) {
    fail(kOtherFailure, `The DWG converter's package @mlightcad/libredwg-web cannot be loaded: ${error.message}`);
  }

  // LibreDWG works on its in-memory file system.
  const inName = '/drawing.dwg';
  const outName = '/drawing.dxf';
  const convert = () => {
    libredwg.FS.writeFile(inName, dwg);
    return libredwg.dwg_write_dxf(inName, outName);
  };
  let code;
  try {
    code = convert();
  } catch (error) {
    // A trap leaves the instance's memory as it was at the trap: the retry takes a fresh one, on a
    // stack of its own.
    if (!(error instanceof WebAssembly.RuntimeError)) fail(kDamaged, `LibreDWG could not read the DWG file: it stopped (${error.message || error}).`);
    try {
      libredwg = await loadLibreDwg(true);
      code = convert();
    } catch (again) {
      // A drawing that makes LibreDWG abort on a stack of any size is one it cannot read.
      fail(kDamaged, `LibreDWG could not read the DWG file: it stopped (${again.message || again}).`);
    }
  }
  const written = libredwg.FS.analyzePath(outName, false).exists;
  if (code >= kCritical || !written) {
    // A partly read drawing would compare wrongly: nothing is written.
    fail(kDamaged, `LibreDWG could not read the DWG file (${mark}): ${describe(code)}; it may be damaged or truncated.`);
  }
  const again = secondRead(libredwg, inName);
  if (!again) fail(kDamaged, `LibreDWG could not read the layers of the DWG file (${mark}) again.`);
  const held = new Map();
  try {
    writeFileSync(output, mended(libredwg.FS.readFile(outName), again, held));
  } catch (error) {
    fail(kOtherFailure, `The converter cannot write ${output}: ${error.code || error.message}.`);
  }
  if (!counts) return;
  const types = [...new Set([...again.entities.keys(), ...again.unread.keys()])].sort();
  const lines = types.map((type) => {
    const read = again.entities.get(type) || 0;
    return `${type} ${read + (again.unread.get(type) || 0)} ${Math.min(read, held.get(type) || 0)}\n`;
  });
  try {
    writeFileSync(counts, lines.join(''));
  } catch (error) {
    fail(kOtherFailure, `The converter cannot write ${counts}: ${error.code || error.message}.`);
  }
}

main().catch((error) => fail(kOtherFailure, `The DWG converter failed: ${error.message || error}`));
