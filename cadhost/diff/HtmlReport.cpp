/*
 * Builds one self-contained HTML page from a DifferenceList: a summary, counts by status and type,
 * a filterable list, and a section per difference with its changes and perhaps pictures.
 * HtmlReport appends these parts to one string in page order, using the small functions above it
 * for badges, figures, tables and links. Texts from the drawings pass through Html on their way
 * in. The embedded script works on the finished markup, so the class names, ids, data attributes
 * and link fragments written here have to match the ones it looks for.
 */
#include "HtmlReport.h"

#include "DifferencePictures.h"
#include "ReportText.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cctype>
#include <cstdio>
#include <map>

namespace {

using report::Html;

// The list's filter: status boxes and a type choice hide the rows and the sections that do not match;
// a link's fragment can set them.
const char kFilterScript[] = R"JS(
(function () {
  var boxes = Array.prototype.slice.call(document.querySelectorAll('input[data-status-filter]'));
  var type = document.getElementById('type-filter');
  var rows = Array.prototype.slice.call(document.querySelectorAll('#list tbody tr'));
  var sections = Array.prototype.slice.call(document.querySelectorAll('article.difference'));
  var shown = document.getElementById('shown');
  function apply() {
    var on = {};
    boxes.forEach(function (box) { on[box.getAttribute('data-status-filter')] = box.checked; });
    var count = 0;
    function show(element) {
      var visible = on[element.getAttribute('data-status')] === true &&
        (type.value === '' || element.getAttribute('data-type') === type.value);
      element.hidden = !visible;
      return visible;
    }
    rows.forEach(function (row) { if (show(row)) count++; });
    sections.forEach(show);
    shown.textContent = count + ' of ' + rows.length + ' shown';
  }
  // A link may carry a filter: "#show=DIFF,ADD&type=LINE" (the counts by status and type are such links).
  function fromLink() {
    var wanted = /^#show=([A-Z,]*)(?:&type=([^&]*))?$/.exec(window.location.hash);
    if (!wanted) return;
    var statuses = wanted[1].split(',');
    boxes.forEach(function (box) { box.checked = statuses.indexOf(box.getAttribute('data-status-filter')) >= 0; });
    type.value = wanted[2] !== undefined ? decodeURIComponent(wanted[2]) : '';
    apply();
  }
  boxes.forEach(function (box) { box.addEventListener('change', apply); });
  type.addEventListener('change', apply);
  window.addEventListener('hashchange', fromLink);
  fromLink();
  apply();
  // A picture enlarges on a click and goes back on the next, or with Escape.
  var open = null;
  function close() { if (open) { open.hidden = true; open = null; } }
  Array.prototype.slice.call(document.querySelectorAll('button.zoom')).forEach(function (button) {
    button.addEventListener('click', function () {
      close();
      open = button.parentNode.querySelector('.large');
      open.hidden = false;
    });
  });
  Array.prototype.slice.call(document.querySelectorAll('.large')).forEach(function (large) {
    large.addEventListener('click', close);
  });
  document.addEventListener('keydown', function (event) { if (event.key === 'Escape') close(); });
})();
)JS";

// Gives a CSS colour; the mask drops whatever lies above the low 24 bits, so 0xFF00FF00 becomes
// "#00ff00".
std::string Rgb(uint32_t rgb)
{
    // Exactly "#", six digits and the closing zero. Without the mask below, a larger value would
    // need eight digits and be cut off.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
    return text;
}

// An unknown status is returned as it stands, so it still shows up in the report.
std::string StatusWord(const std::string& status)
{
    if (status == "DIFF") return "modified";
    if (status == "DELETE") return "deleted";
    if (status == "ADD") return "added";
    return status;
}

// Not by colour alone: a symbol that reads without it, as a diff marks its lines.
std::string StatusSymbol(const std::string& status)
{
    if (status == "DIFF") return "~";
    if (status == "DELETE") return "\xE2\x88\x92";  // minus sign
    if (status == "ADD") return "+";
    return "?";
}

// "<span class="status DIFF">~ modified</span>", with words before or after the status word.
std::string StatusBadge(const std::string& status, const std::string& before = "", const std::string& after = "")
{
    return "<span class=\"status " + Html(status) + "\"><span class=\"symbol\" aria-hidden=\"true\">" + StatusSymbol(status) +
           "</span> " + Html(before + StatusWord(status) + after) + "</span>";
}

std::string DataUrl(const std::string& png)
{
    // The size is given explicitly because a PNG contains zero bytes, which would otherwise end
    // the data early.
    const QByteArray bytes(png.data(), static_cast<qsizetype>(png.size()));
    return "data:image/png;base64," + bytes.toBase64().toStdString();
}

// Gives the list's "What changed" cell: each label once, in the order of first appearance. Added
// and deleted entities have no single changes to name and get an empty cell.
std::string ChangeSummary(const Difference& difference)
{
    if (difference.status != "DIFF") return {};
    // Told apart from an empty list of changes, so that a blank cell is not taken to mean that
    // nothing changed.
    if (!difference.changesListed) return "(not listed)";
    std::map<std::string, int> groups;  // each once
    std::string text;
    for (const GroupChange& change : difference.changes) {
        std::string label = report::PartLabel(change);
        // A part that was added or removed is named as a whole, without its groups, so all its
        // changes produce one label and collapse into a single entry. A changed group keeps its
        // own label after the part's, and a change in the entity itself, with no part name, is
        // just the group label.
        if (!label.empty() && change.kind != GroupChange::kChanged) label += " " + std::string(report::ChangeName(change.kind));
        else label += (label.empty() ? "" : ": ") + report::GroupLabel(change);
        // The old count is what is tested: 0 at the first sight of a label, which lets it through,
        // and 1 or more at each repeat, which is skipped.
        if (groups[label]++) continue;
        if (!text.empty()) text += ", ";
        text += label;
    }
    return text;
}

// Unlike ChangeSummary, this merges nothing: each change gets its own row, in the order of the
// list. It follows the same two early exits, so the cell and the section of one difference agree.
std::string ChangeTable(const Difference& difference)
{
    if (difference.status != "DIFF") return {};
    if (!difference.changesListed) return "<p class=\"note\">What changed could not be listed.</p>\n";
    std::string out = "<table class=\"changes\"><thead><tr><th>Part</th><th>Group</th><th>Change</th><th>Old</th>"
                      "<th>New</th></tr></thead><tbody>\n";
    for (const GroupChange& change : difference.changes) {
        const std::string part = report::PartLabel(change);
        report::ChangedTexts values;
        // A changed value has both sides, and they are turned into text together. For a removal or
        // an addition only one side is filled and the other cell stays empty.
        if (change.kind == GroupChange::kChanged) values = report::ChangeValueTexts(change.oldValue, change.newValue);
        else if (change.kind == GroupChange::kRemoved) values.oldText = report::ValueText(change.oldValue);
        else values.newText = report::ValueText(change.newValue);
        // The change name also serves as the row's class and is written without Html, so
        // ChangeName must keep returning plain words. An empty part label means the entity itself.
        out += "<tr class=\"" + std::string(report::ChangeName(change.kind)) + "\"><td>" + Html(part.empty() ? "entity" : part) +
               "</td><td>" + Html(report::GroupLabel(change)) + "</td><td>" + report::ChangeName(change.kind) +
               "</td><td>" + Html(values.oldText) + "</td><td>" + Html(values.newText) + "</td></tr>\n";
    }
    return out + "</tbody></table>\n";
}

std::string Image(const char* kind, const std::string& png, int scale, const std::string& caption)
{
    return "<img class=\"" + std::string(kind) + "\" width=\"" + std::to_string(DifferencePictures::kWidth * scale) +
           "\" height=\"" + std::to_string(DifferencePictures::kHeight * scale) + "\" alt=\"" + Html(caption) +
           "\" src=\"" + DataUrl(png) + "\">";
}

// Gives one of three forms: a placeholder box when there is no picture, a plain image when there
// is no large one, or a button with a hidden enlargement. The caption is also the image's
// alternative text.
std::string Figure(const std::string& png, const std::string& largePng, const std::string& caption)
{
    if (png.empty()) return "<figure><div class=\"nopicture\">no picture</div><figcaption>" + Html(caption) + "</figcaption></figure>";
    std::string out = "<figure>";
    if (largePng.empty()) {
        out += Image("picture", png, 1, caption);
    } else {
        out += "<button type=\"button\" class=\"zoom\" title=\"Enlarge\">" + Image("picture", png, 1, caption) + "</button>";
        // The script looks for ".large" inside the button's parent, so this block must stay in the
        // same figure as its button. It starts hidden, and the style sheet's "[hidden]" rule needs
        // its "!important" to win over the "display:flex" of ".large".
        out += "<div class=\"large\" hidden>" + Image("enlarged", largePng, DifferencePictures::kLargeScale, caption) + "</div>";
    }
    return out + "<figcaption>" + Html(caption) + "</figcaption></figure>";
}

// Both the link in the list and the id of the section are made here, and they meet only while both
// loops pass the same index into list.differences. Index 3 with handle 2AF gives "d3-2AF".
std::string Anchor(const Difference& difference, size_t index)
{
    // Handles are hex digits; the number keeps two entries of one handle (a hand-edited result
    // file) apart.
    return "d" + std::to_string(index) + "-" + difference.handle;
}

// A type name as the part of a link after "type=": what the page's script decodes.
std::string UrlPart(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Passing a negative char to isalnum is undefined, and bytes of UTF-8 text beyond ASCII
        // are negative where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '_' || c == '-' || c == '.') {
            out += c;
        } else {
            // Room for "%", two hex digits and the closing zero. An "&" in a type name becomes
            // "%26", which matters because the script's pattern ends the type at the first "&".
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            out += escape;
        }
    }
    return out;
}

// A path without a slash is returned whole.
std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Shares the pictures out in rounds, one per status in each round, so that many modified entities
// cannot use up the whole allowance. With 5 modified, 1 deleted, 2 added and a limit of 5, the
// first round marks one of each, the second one modified and one added: 2, 1 and 2. Within a
// status the earliest in the list come first. The result has one flag per difference, at the same
// index.
std::vector<bool> PicturedDifferences(const DifferenceList& list, size_t maxPictures)
{
    std::vector<bool> pictured(list.differences.size(), false);
    const char* const statuses[] = {"DIFF", "DELETE", "ADD"};
    size_t next[3] = {0, 0, 0};  // where each status looks for its next difference
    size_t given = 0;
    // Ends when the limit is reached or when a whole round found nothing left to mark, as happens
    // with fewer differences than the limit. A limit of 0 never enters the loop.
    for (bool gaveOne = true; gaveOne && given < maxPictures;) {
        gaveOne = false;
        for (int s = 0; s < 3 && given < maxPictures; ++s) {
            size_t& at = next[s];
            while (at < list.differences.size() && list.differences[at].status != statuses[s]) ++at;
            // The position stays at the end once a status is used up, so later rounds pass over it
            // and the others share what remains.
            if (at == list.differences.size()) continue;
            // Stepping past the marked entry is what makes the next round take the following one
            // instead of counting this one again.
            pictured[at++] = true;
            ++given;
            gaveOne = true;
        }
    }
    return pictured;
}

// The picture function is called only for the differences chosen by PicturedDifferences, once each
// and in list order, with the index into list.differences. Their images go into the page as data
// URLs, so the returned string grows with style.maxPictures.
std::string HtmlReport(const DifferenceList& list, const HtmlReportStyle& style,
                       const std::function<DifferencePicture(size_t)>& picture)
{
    // The policy below lets a script run only if its text has this hash. It is taken over the same
    // characters that are written between the script tags at the end; even one more line break
    // there would make the browser refuse the script.
    const std::string scriptHash =
        QCryptographicHash::hash(QByteArray(kFilterScript), QCryptographicHash::Sha256).toBase64().toStdString();
    // Counts each type over all statuses for the filter's choice; the map also puts the types in
    // alphabetical order.
    std::map<std::string, int> types;
    for (const Difference& difference : list.differences) ++types[difference.type];

    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Nothing leaves the file: no request is made, and only the report's own script runs.
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
           "style-src 'unsafe-inline'; script-src 'sha256-" + scriptHash + "'\">\n";
    out += "<title>" + Html(FileName(list.oldDrawing) + " \xE2\x86\x92 " + FileName(list.newDrawing)) + "</title>\n";
    out += "<style>\n"
           "body{font-family:sans-serif;margin:1.5em;color:#222;background:#fafafa}\n"
           "h1{font-size:1.4em;margin:0 0 .5em}h2{font-size:1.1em;margin:0 0 .5em}\n"
           "table{border-collapse:collapse}td,th{padding:.2em .6em;text-align:left;vertical-align:top}\n"
           "#summary th{font-weight:normal;color:#555}\n"
           "#list td,#list th,.changes td,.changes th{border-bottom:1px solid #ddd}\n"
           ".changes td{font-family:monospace;word-break:break-all}\n"
           ".status{display:inline-block;min-width:4.5em;padding:0 .4em;border-radius:3px;color:#000;font-weight:bold;white-space:nowrap}\n"
           ".DIFF{background:" + Rgb(style.modifiedRgb) + "}.DELETE{background:" + Rgb(style.deletedRgb) +
           "}.ADD{background:" + Rgb(style.addedRgb) + "}\n"
           "#filters{margin:1em 0;padding:.5em;background:#eee}#filters label{margin-right:1em}\n"
           "article.difference{margin:1.5em 0;padding:1em;background:#fff;border:1px solid #ddd}\n"
           ".body{display:flex;flex-wrap:wrap;gap:1em}.pictures{display:flex;gap:.5em}\n"
           "figure{margin:0}figcaption{color:#555;font-size:.9em}img{display:block;border:1px solid #999}\n"
           "button.zoom{padding:0;border:0;background:none;cursor:zoom-in}\n"
           ".large{position:fixed;top:0;left:0;right:0;bottom:0;z-index:10;background:rgba(0,0,0,.85);display:flex;"
           "align-items:center;justify-content:center;cursor:zoom-out}\n"
           ".large img{max-width:96vw;max-height:96vh;width:auto;height:auto}\n"
           "#groups{margin:1em 0}#groups ul{margin:.3em 0;padding-left:1.2em}#groups li{margin:.2em 0}\n"
           ".nopicture{width:" + std::to_string(DifferencePictures::kWidth) + "px;height:" +
           std::to_string(DifferencePictures::kHeight) + "px;background:#212830;color:#aaa;display:flex;"
           "align-items:center;justify-content:center}\n"
           ".note{color:#555}.warning{color:#a00}[hidden]{display:none !important}\n"
           "</style>\n</head>\n<body>\n";

    // The summary.
    out += "<h1>Drawing differences</h1>\n<table id=\"summary\">\n";
    out += "<tr><th>Drawing 1 (old)</th><td>" + Html(list.oldDrawing) + "</td></tr>\n";
    out += "<tr><th>Drawing 2 (new)</th><td>" + Html(list.newDrawing) + "</td></tr>\n";
    if (!list.resultFolder.empty()) out += "<tr><th>Result folder</th><td>" + Html(list.resultFolder) + "</td></tr>\n";
    std::string ignored;
    const std::pair<bool, const char*> options[] = {{list.ignore.layer, "layer"}, {list.ignore.textHeight, "text height"},
                                                    {list.ignore.zAxis, "z coordinates"}, {list.ignore.colour, "colour"},
                                                    {list.ignore.linetype, "linetype"}};
    for (const auto& [on, name] : options) {
        if (!on) continue;
        if (!ignored.empty()) ignored += ", ";
        ignored += name;
    }
    out += "<tr><th>Ignored</th><td>" + Html(ignored.empty() ? std::string("nothing") : ignored) + "</td></tr>\n";
    std::string compared;
    // An empty list of types stands for no restriction and is shown as "all".
    for (const std::string& type : list.types) compared += (compared.empty() ? "" : ", ") + type;
    out += "<tr><th>Entity types</th><td>" + Html(compared.empty() ? std::string("all") : compared) + "</td></tr>\n";
    // These totals are the list's own fields, as are those beside the filter's boxes, whereas the
    // section by status and type counts the entries. The numbers agree only if whoever fills the
    // list keeps the totals in step with it.
    out += "<tr><th>Found</th><td>" + StatusBadge("DIFF", std::to_string(list.modified) + " ") + " " +
           StatusBadge("DELETE", std::to_string(list.deleted) + " ") + " " +
           StatusBadge("ADD", std::to_string(list.added) + " ") + "</td></tr>\n";
    if (!list.warnings.empty()) {
        out += "<tr><th>Not compared</th><td>";
        for (const LossWarning& warning : list.warnings) out += "<div class=\"warning\">" + Html(warning.text) + "</div>";
        out += "</td></tr>\n";
    }
    out += "</table>\n";

    // With warnings present the sentence is limited to what could be read, since the rest may
    // still differ.
    if (list.differences.empty()) {
        out += list.warnings.empty() ? "<p>The drawings do not differ.</p>\n"
                                     : "<p>The drawings do not differ in what could be read.</p>\n";
    }

    // The differences counted by status and type, each count a link that filters the list.
    std::map<std::string, std::map<std::string, int>> byStatus;
    for (const Difference& difference : list.differences) ++byStatus[difference.status][difference.type];
    if (!list.differences.empty()) {
        out += "<section id=\"groups\"><h2>By status and type</h2><ul>\n";
        // Written out to keep the order used elsewhere on the page; walking the map would give
        // ADD, DELETE, DIFF.
        for (const char* status : {"DIFF", "DELETE", "ADD"}) {
            const auto found = byStatus.find(status);
            if (found == byStatus.end()) continue;
            int total = 0;
            for (const auto& [type, count] : found->second) total += count;
            out += "<li><a href=\"#show=" + std::string(status) + "\">" + StatusBadge(status, std::to_string(total) + " ") + "</a>:";
            bool first = true;
            for (const auto& [type, count] : found->second) {
                // The browser reads "&amp;" in the attribute as "&", so the script receives
                // "#show=DIFF&type=LINE", ticks only the modified box and selects LINE. The
                // fragment must keep the shape of the script's pattern.
                out += std::string(first ? " " : ", ") + "<a href=\"#show=" + status + "&amp;type=" + Html(UrlPart(type)) + "\">" +
                       Html(type) + " " + std::to_string(count) + "</a>";
                first = false;
            }
            out += "</li>\n";
        }
        out += "</ul></section>\n";
    }

    // The list and its filter.
    out += "<div id=\"filters\">Show: ";
    const std::pair<const char*, int> statuses[] = {{"DIFF", list.modified}, {"DELETE", list.deleted}, {"ADD", list.added}};
    for (const auto& [status, count] : statuses) {
        out += "<label><input type=\"checkbox\" checked data-status-filter=\"" + std::string(status) + "\"> " +
               StatusSymbol(status) + " " + StatusWord(status) + " (" + std::to_string(count) + ")</label>";
    }
    // The empty value is what the script takes as "any type", so the first option has to keep it.
    out += "<label>Type <select id=\"type-filter\"><option value=\"\">all</option>";
    for (const auto& [type, count] : types) {
        out += "<option value=\"" + Html(type) + "\">" + Html(type) + " (" + std::to_string(count) + ")</option>";
    }
    out += "</select></label> <span id=\"shown\"></span></div>\n";
    out += "<table id=\"list\"><thead><tr><th>Status</th><th>Handle</th><th>Type</th><th>What changed</th></tr></thead><tbody>\n";
    for (size_t i = 0; i < list.differences.size(); ++i) {
        const Difference& difference = list.differences[i];
        // The script compares these two attributes with the boxes and the selected type, so they
        // carry the raw status and type, escaped for HTML only. The sections below need the same
        // pair to be hidden along with their rows.
        out += "<tr data-status=\"" + Html(difference.status) + "\" data-type=\"" + Html(difference.type) +
               "\"><td>" + StatusBadge(difference.status) + "</td><td><a href=\"#" + Html(Anchor(difference, i)) + "\">" + Html(difference.handle) +
               "</a></td><td>" + Html(difference.type) + "</td><td>" + Html(ChangeSummary(difference)) + "</td></tr>\n";
    }
    out += "</tbody></table>\n";

    // One section per difference.
    const std::vector<bool> pictured = PicturedDifferences(list, style.maxPictures);
    for (size_t i = 0; i < list.differences.size(); ++i) {
        const Difference& difference = list.differences[i];
        out += "<article class=\"difference\" id=\"" + Html(Anchor(difference, i)) + "\" data-status=\"" +
               Html(difference.status) + "\" data-type=\"" + Html(difference.type) + "\">\n";
        out += "<h2>" + StatusBadge(difference.status) + " " + Html(difference.type) + " " + Html(difference.handle) +
               "</h2>\n<div class=\"body\">";
        if (pictured[i]) {
            const DifferencePicture pictures = picture(i);
            out += "<div class=\"pictures\">" + Figure(pictures.oldPng, pictures.oldLargePng, "Drawing 1 (old)") +
                   Figure(pictures.newPng, pictures.newLargePng, "Drawing 2 (new)") + "</div>";
            if (pictures.wholeDrawing) out += "<p class=\"note\">The entity has no extents; the whole drawing is shown.</p>";
        } else {
            out += "<p class=\"note\">No pictures: the report draws " + std::to_string(style.maxPictures) +
                   ", shared by status (--pictures).</p>";
        }
        // Only a modified entity has a table; for the others this block stays empty.
        out += "<div>" + ChangeTable(difference) + "</div></div>\n</article>\n";
    }
    // Nothing may be put between the tags and the script text, or its hash no longer fits.
    // Standing at the end of the body, the script finds the list, the boxes and the sections
    // already there when it runs.
    out += "<script>" + std::string(kFilterScript) + "</script>\n</body>\n</html>\n";
    return out;
}
