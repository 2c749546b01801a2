// The HTML report of dwgdelta-diff: one file that needs nothing else, its pictures PNGs in the
// status colours, texts of the drawings escaped wherever they go (HTML, JSON, standard output), and
// the page as a real headless browser shows it.
#include "DiffRun.h"

#include "render/AciPalette.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

using namespace difftool;
using fixtures::ScratchFolder;

namespace {

const std::string kRev1 = SamplePath("plan-rev1.dxf");
const std::string kRev2 = SamplePath("plan-rev2.dxf");
constexpr uint32_t kPictureBackground = 0x212830;

QString ToQ(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::vector<QString> Matches(const std::string& text, const char* pattern)
{
    std::vector<QString> found;
    QRegularExpressionMatchIterator it =
        QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).globalMatch(ToQ(text));
    while (it.hasNext()) found.push_back(it.next().captured(1));
    return found;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Pixels within a few steps of the colour on every channel (a browser may blend a little).
size_t PixelsNear(const QImage& image, uint32_t rgb, int slack = 0)
{
    size_t count = 0;
    const QColor wanted = QColor::fromRgb(rgb);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - wanted.red()) <= slack && std::abs(c.green() - wanted.green()) <= slack &&
                std::abs(c.blue() - wanted.blue()) <= slack) {
                ++count;
            }
        }
    }
    return count;
}

struct Article {
    std::string status;
    std::vector<QImage> pictures;  // as the page shows them
    std::vector<QImage> enlarged;  // as a click shows them
};

std::vector<QImage> Images(const QString& html, const char* kind)
{
    std::vector<QImage> found;
    QRegularExpressionMatchIterator images =
        QRegularExpression(QString("<img class=\"") + kind + "\"[^>]*src=\"data:image/png;base64,([^\"]*)\"").globalMatch(html);
    while (images.hasNext()) {
        QImage image;
        image.loadFromData(QByteArray::fromBase64(images.next().captured(1).toLatin1()), "PNG");
        found.push_back(image);
    }
    return found;
}

// Each difference's section with its pictures decoded.
std::vector<Article> Articles(const std::string& html)
{
    std::vector<Article> articles;
    const QString page = ToQ(html);
    QRegularExpressionMatchIterator it =
        QRegularExpression("<article class=\"difference\"[^>]*data-status=\"([A-Z]+)\"(.*?)</article>",
                           QRegularExpression::DotMatchesEverythingOption)
            .globalMatch(page);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        Article article;
        article.status = match.captured(1).toStdString();
        article.pictures = Images(match.captured(2), "picture");
        article.enlarged = Images(match.captured(2), "enlarged");
        articles.push_back(std::move(article));
    }
    return articles;
}

TEST(DiffHtml, OneFileThatNeedsNothingElseWithPicturesInTheStatusColours)
{
    ScratchFolder dir;
    const ProgramRun run = RunTool(dir.Path(), {"--html", dir.File("report.html"), kRev1, kRev2});
    ASSERT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "") << "Qt's own notes stay out of standard error";
    const std::string html = fixtures::ReadBytes(dir.File("report.html"));

    // Nothing is fetched: every source is a data URL, every link a place in the page.
    for (const QString& source : Matches(html, "\\ssrc=\"([^\"]*)\"")) EXPECT_TRUE(source.startsWith("data:image/png;base64,")) << source.left(40).toStdString();
    for (const QString& link : Matches(html, "\\shref=\"([^\"]*)\"")) EXPECT_TRUE(link.startsWith("#")) << link.toStdString();
    EXPECT_EQ(Count(html, "<link"), 0u);
    EXPECT_EQ(Count(html, "url("), 0u);
    EXPECT_EQ(Count(html, "@import"), 0u);
    // The page allows its own script only, by its hash.
    const std::vector<QString> scripts = Matches(html, "<script>(.*?)</script>");
    ASSERT_EQ(scripts.size(), 1u);
    const std::vector<QString> hashes = Matches(html, "script-src 'sha256-([^']*)'");
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(hashes[0], QString::fromLatin1(QCryptographicHash::hash(scripts[0].toUtf8(), QCryptographicHash::Sha256).toBase64()));
    EXPECT_TRUE(Holds(html, "default-src 'none'"));

    // The summary and the filter: a box per status, an option per type.
    EXPECT_TRUE(Holds(html, "</span> 9 modified</span>")) << html.substr(0, 3000);
    for (const char* status : {"DIFF", "DELETE", "ADD"}) EXPECT_TRUE(Holds(html, std::string("data-status-filter=\"") + status + "\""));
    for (const char* type : {"LWPOLYLINE", "LINE", "INSERT", "TEXT", "MTEXT", "DIMENSION", "HATCH", "POLYLINE", "CIRCLE"}) {
        EXPECT_TRUE(Holds(html, std::string("<option value=\"") + type + "\">")) << type;
    }
    EXPECT_EQ(Count(html, "<tr data-status="), 12u);
    EXPECT_TRUE(Holds(html, "<td>11 end point</td>")) << "what changed, beside the moved line";

    // Per difference two pictures of the result drawings, the entity in its status colour.
    const uint32_t deleted = aci::Rgb(1), modified = aci::Rgb(2), added = aci::Rgb(3);
    const std::vector<Article> articles = Articles(html);
    ASSERT_EQ(articles.size(), 12u);
    for (size_t i = 0; i < articles.size(); ++i) {
        const Article& article = articles[i];
        SCOPED_TRACE(article.status + " " + std::to_string(i));
        ASSERT_EQ(article.pictures.size(), 2u);
        ASSERT_EQ(article.enlarged.size(), 2u) << "each picture enlarges";
        // The picture as shown and as enlarged: the same view, three times the pixels.
        for (const auto& [pictures, size] : {std::pair{&article.pictures, QSize(360, 240)}, std::pair{&article.enlarged, QSize(1080, 720)}}) {
            const QImage& before = (*pictures)[0];
            const QImage& after = (*pictures)[1];
            ASSERT_FALSE(before.isNull() || after.isNull());
            EXPECT_EQ(before.size(), size);
            EXPECT_EQ(after.size(), size);
            EXPECT_GT(PixelsNear(before, kPictureBackground), 1000u);
            if (article.status == "DIFF") {
                // Some modified entities show only as text (a door whose shared block the added door
                // recoloured): smoothed glyphs come near the colour, not onto it.
                EXPECT_GT(PixelsNear(before, modified, 40), 0u);
                EXPECT_GT(PixelsNear(after, modified, 40), 0u);
            } else if (article.status == "DELETE") {
                EXPECT_GT(PixelsNear(before, deleted), 0u);
                EXPECT_EQ(PixelsNear(after, deleted), 0u) << "the new drawing has no deleted entity";
            } else {
                EXPECT_GT(PixelsNear(after, added), 0u);
                EXPECT_EQ(PixelsNear(before, added), 0u) << "the old drawing has no added entity";
            }
        }
    }
    // Each status by its word and its symbol too, not by colour alone.
    for (const char* badge : {"<span class=\"status DIFF\"><span class=\"symbol\" aria-hidden=\"true\">~</span> modified</span>",
                              "<span class=\"status DELETE\"><span class=\"symbol\" aria-hidden=\"true\">\xE2\x88\x92</span> deleted</span>",
                              "<span class=\"status ADD\"><span class=\"symbol\" aria-hidden=\"true\">+</span> added</span>"}) {
        EXPECT_TRUE(Holds(html, badge)) << badge;
    }
    // The counts by status and type come before the long list, each a link that filters it.
    const size_t groups = html.find("<section id=\"groups\">");
    ASSERT_NE(groups, std::string::npos);
    EXPECT_LT(groups, html.find("<table id=\"list\">"));
    for (const char* link : {"<a href=\"#show=DIFF&amp;type=LWPOLYLINE\">LWPOLYLINE 2</a>", "<a href=\"#show=DELETE&amp;type=CIRCLE\">CIRCLE 1</a>",
                             "<a href=\"#show=ADD&amp;type=INSERT\">INSERT 1</a>", "<a href=\"#show=ADD&amp;type=TEXT\">TEXT 1</a>"}) {
        EXPECT_TRUE(Holds(html, link)) << link;
    }

    // With fewer pictures asked for, the statuses share them and the rest come without: two go to
    // the first modified and the first deleted difference, not to the first two modified ones.
    const ProgramRun few = RunTool(dir.Path(), {"--pictures", "2", "--html", dir.File("few.html"), kRev1, kRev2});
    ASSERT_EQ(few.status, 1) << few.err;
    const std::string fewHtml = fixtures::ReadBytes(dir.File("few.html"));
    EXPECT_EQ(Count(fewHtml, "<img class=\"picture\""), 4u);
    EXPECT_EQ(Count(fewHtml, "<article "), 12u);
    std::vector<std::string> pictured;
    for (const Article& article : Articles(fewHtml)) {
        if (!article.pictures.empty()) pictured.push_back(article.status);
    }
    EXPECT_EQ(pictured, (std::vector<std::string>{"DIFF", "DELETE"}));
}

// A text and a layer name that are markup, quotes, a line break (the caret escape ^J) and a tab.
const std::string kHostileOld = R"(
  0 SECTION
  2 ENTITIES
  0 TEXT
  5 40
  8 L<1>&"x"
 10 0.0
 20 0.0
 30 0.0
 40 2.5
  1 <b>bold</b> & "quoted" 'single'
  0 ENDSEC
  0 EOF
)";
const std::string kHostileNew = R"(
  0 SECTION
  2 ENTITIES
  0 TEXT
  5 40
  8 <img src=x onerror=alert(2)>
 10 0.0
 20 0.0
 30 0.0
 40 2.5
  1 </td><script>alert(1)</script>^Jline2	end
  0 ENDSEC
  0 EOF
)";

TEST(DiffHtml, TextsOfTheDrawingsAreEscapedInTheHtmlTheJsonAndTheLines)
{
    ScratchFolder dir;
    fixtures::WriteBytes(dir.File("old.dxf"), fixtures::DxfFromPairs(kHostileOld));
    fixtures::WriteBytes(dir.File("new.dxf"), fixtures::DxfFromPairs(kHostileNew));
    const ProgramRun run = RunTool(dir.Path(), {"--html", dir.File("report.html"), "--json", dir.File("report.json"),
                                                dir.File("old.dxf"), dir.File("new.dxf")});
    ASSERT_EQ(run.status, 1) << run.out << run.err;

    const std::string html = fixtures::ReadBytes(dir.File("report.html"));
    for (const char* raw : {"<script>alert", "<img src=x", "<b>bold", "</td><script>", "L<1>"}) {
        EXPECT_FALSE(Holds(html, raw)) << raw;
    }
    EXPECT_EQ(Count(html, "<script"), 1u);
    EXPECT_TRUE(Holds(html, "&quot;&lt;b&gt;bold&lt;/b&gt; &amp; \\&quot;quoted\\&quot; &#39;single&#39;&quot;")) << html;
    EXPECT_TRUE(Holds(html, "&quot;&lt;/td&gt;&lt;script&gt;alert(1)&lt;/script&gt;\\nline2\\tend&quot;"));
    EXPECT_TRUE(Holds(html, "&quot;&lt;img src=x onerror=alert(2)&gt;&quot;"));

    // The JSON holds the texts as they are.
    const QJsonObject json = ReadJson(dir.File("report.json"));
    const QJsonObject entry = JsonEntry(json, "40");
    EXPECT_EQ(ChangeTexts(entry),
              (std::vector<std::string>{"0 TEXT 8 changed text:L<1>&\"x\" -> text:<img src=x onerror=alert(2)>",
                                        "0 TEXT 1 changed text:<b>bold</b> & \"quoted\" 'single' -> "
                                        "text:</td><script>alert(1)</script>\nline2\tend"}));

    // One line per change on standard output: the line break and the tab are escapes there.
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "           1 text: \"<b>bold</b> & \\\"quoted\\\" 'single'\" -> "
                        "\"</td><script>alert(1)</script>\\nline2\\tend\""),
              lines.end())
        << run.out;
    EXPECT_EQ(lines.size(), 4u) << run.out;
}

// ---- In a real browser ----

std::string FindBrowser()
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return {};
}

ProgramRun RunBrowser(const std::string& browser, const ScratchFolder& dir, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = {browser, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                                      "--user-data-dir=" + dir.File("profile"), "--force-device-scale-factor=1"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunProgram(words, {{"HOME", dir.Path()}}, "", 180);
}

TEST(DiffHtml, AHeadlessBrowserShowsTheReportWithItsPicturesAndItsFilterWorks)
{
    const std::string browser = FindBrowser();
    if (browser.empty()) GTEST_SKIP() << "no Chromium on this machine (scripts/setup.sh installs it)";
    ScratchFolder dir;
    const ProgramRun run = RunTool(dir.Path(), {"--html", dir.File("report.html"), kRev1, kRev2});
    ASSERT_EQ(run.status, 1) << run.err;
    const std::string url = "file://" + dir.File("report.html");

    const ProgramRun shot = RunBrowser(browser, dir, {"--window-size=1280,2000", "--screenshot=" + dir.File("shot.png"), url});
    ASSERT_EQ(shot.status, 0) << shot.err;
    const QImage screenshot(QString::fromStdString(dir.File("shot.png")));
    ASSERT_FALSE(screenshot.isNull()) << shot.err;
    // The first pictures are on the screen: their dark background and the modified entities' colour.
    EXPECT_GT(PixelsNear(screenshot, kPictureBackground, 3), 4u * 360 * 240 * 3 / 4);
    EXPECT_GT(PixelsNear(screenshot, aci::Rgb(2), 3), 200u);

    // The filter as a link sets it: only the added text is left of the list.
    const ProgramRun dom = RunBrowser(browser, dir, {"--dump-dom", url + "#show=ADD&type=TEXT"});
    ASSERT_EQ(dom.status, 0) << dom.err;
    EXPECT_TRUE(Holds(dom.out, "<span id=\"shown\">1 of 12 shown</span>")) << dom.out.substr(0, 4000);
    EXPECT_EQ(Count(dom.out, "<tr data-status="), 12u);
    EXPECT_EQ(Matches(dom.out, "(data-type=\"[^\"]*\" hidden=\"\")").size(), 11u + 11u) << "the rows and sections filtered out";
    EXPECT_EQ(Count(dom.out, "<div class=\"large\" hidden=\"\">"), 24u) << "the enlarged pictures wait for a click";
}

TEST(DiffHtml, AHeadlessBrowserRunsNoTextOfTheDrawingsAsMarkup)
{
    const std::string browser = FindBrowser();
    if (browser.empty()) GTEST_SKIP() << "no Chromium on this machine (scripts/setup.sh installs it)";
    ScratchFolder dir;
    fixtures::WriteBytes(dir.File("old.dxf"), fixtures::DxfFromPairs(kHostileOld));
    fixtures::WriteBytes(dir.File("new.dxf"), fixtures::DxfFromPairs(kHostileNew));
    const ProgramRun run = RunTool(dir.Path(), {"--html", dir.File("report.html"), dir.File("old.dxf"), dir.File("new.dxf")});
    ASSERT_EQ(run.status, 1) << run.err;
    const ProgramRun dom = RunBrowser(browser, dir, {"--dump-dom", "file://" + dir.File("report.html")});
    ASSERT_EQ(dom.status, 0) << dom.err;
    // The parsed page holds the report's own elements only: its two pictures (each also enlarged),
    // its one script.
    EXPECT_EQ(Count(dom.out, "<img "), 4u) << dom.out;
    EXPECT_EQ(Count(dom.out, "<script"), 1u);
    EXPECT_EQ(Count(dom.out, "onerror=\""), 0u);
    EXPECT_EQ(Count(dom.out, "<b>"), 0u);
    EXPECT_TRUE(Holds(dom.out, "<span id=\"shown\">1 of 1 shown</span>")) << "the page's script ran";
}

}  // namespace

namespace {

// The report's own script, with a click on one picture and then Escape put at its end, under a
// policy that allows it by its new hash; the title says how many enlarged pictures showed after each.
std::string WithClicks(const std::string& html)
{
    const size_t start = html.find("<script>") + 8;
    const size_t end = html.find("</script>", start);
    std::string script = html.substr(start, end - start);
    const size_t close = script.rfind("})();");
    script.insert(close,
                  "  var large = function () { return document.querySelectorAll('.large:not([hidden])').length; };\n"
                  "  document.querySelectorAll('button.zoom')[1].click();\n"
                  "  var shown = large() + (document.querySelectorAll('.large')[1].hidden ? ' other' : ' second');\n"
                  "  document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'}));\n"
                  "  document.title = 'shown ' + shown + ', after Escape ' + large();\n");
    const std::string hash = QCryptographicHash::hash(QByteArray::fromStdString(script), QCryptographicHash::Sha256).toBase64().toStdString();
    std::string page = html.substr(0, start) + script + html.substr(end);
    const size_t policy = page.find("script-src 'sha256-") + 19;
    page.replace(policy, page.find('\'', policy) - policy, hash);
    return page;
}

TEST(DiffHtml, AHeadlessBrowserEnlargesAPictureOnAClickAndEscapeTakesItBack)
{
    const std::string browser = FindBrowser();
    if (browser.empty()) GTEST_SKIP() << "no Chromium on this machine (scripts/setup.sh installs it)";
    ScratchFolder dir;
    const ProgramRun run = RunTool(dir.Path(), {"--html", "-", kRev1, kRev2});
    ASSERT_EQ(run.status, 1) << run.err;
    ASSERT_EQ(run.out.rfind("<!DOCTYPE html>", 0), 0u) << "the report on standard output";
    fixtures::WriteBytes(dir.File("clicks.html"), WithClicks(run.out));
    const ProgramRun dom = RunBrowser(browser, dir, {"--dump-dom", "file://" + dir.File("clicks.html")});
    ASSERT_EQ(dom.status, 0) << dom.err;
    EXPECT_TRUE(Holds(dom.out, "<title>shown 1 second, after Escape 0</title>")) << dom.out.substr(0, 600);
}

}  // namespace
