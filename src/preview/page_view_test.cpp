#include "preview/page_view.h"

#include <gtest/gtest.h>

#include <string>

#include "preview/caller_screen.h"

namespace {

std::string Page(const std::string& bulletin, const std::string& title = "B.ASC") {
    return page_view::PageView(caller_screen::ScreenOf(bulletin), title);
}

// The page's rows, between <pre> and </pre>.
std::string Rows(const std::string& page) {
    size_t start = page.find("<pre>") + 5;
    return page.substr(start, page.find("</pre>") - start);
}

TEST(PageView, RowsAsColouredSpansWithCp437AsUnicode) {
    // Yellow double lines, a white rank, then a reversed name code in light grey.
    // (Byte 3 is the colour code, 19 the name code.)
    EXPECT_EQ(Rows(Page("\0032\315\315\r\n\0037(01) \0030\023B\r\n")),
              "<span class=\"f14\">══</span>\n"
              "<span class=\"f15\">(01) </span><span class=\"r7\">^SB</span>\n");
}

TEST(PageView, EveryCharacterOfTheBulletinIsText) {
    std::string hostile = "<script>alert('x')</script> & \"<img src=x onerror=y>\"";
    std::string page = Page("\0037" + hostile + "\r\n", "<b>TOP&.ASC");
    EXPECT_EQ(Rows(page),
              "<span class=\"f15\">&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; "
              "&quot;&lt;img src=x onerror=y&gt;&quot;</span>\n");
    EXPECT_NE(page.find("<title>&lt;b&gt;TOP&amp;.ASC</title>"), std::string::npos);
    // The page's own markup holds no element but those it is made of, and nothing to run.
    for (const char* absent : {"<script", "<img", "<b>", "onerror=y>", "http:", "https:"}) {
        EXPECT_EQ(page.find(absent), std::string::npos) << absent;
    }
    EXPECT_NE(page.find("Content-Security-Policy\" content=\"default-src 'none'; "
                        "style-src 'unsafe-inline'\""),
              std::string::npos);
}

TEST(PageView, StylesEveryColourFromThePalette) {
    std::string page = Page("x");
    EXPECT_NE(page.find(".f14{color:#ffff55}"), std::string::npos);
    EXPECT_NE(page.find(".r9{color:#000;background:#5555ff}"), std::string::npos);
    EXPECT_NE(page.find("width:80ch;background:#000;color:#aaaaaa"), std::string::npos);
}

}  // namespace
