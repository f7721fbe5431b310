/*
 * Runs withContentSecurityPolicy on small documents and compares the whole result as an exact
 * string, so the newline and two spaces before the inserted meta element count too. The element
 * must land straight after the opening head tag, with the rest of the input unchanged. Without a
 * complete head tag the answer is nullopt.
 */
#include <gtest/gtest.h>

#include "core/web/page_policy.h"

using qz::core::withContentSecurityPolicy;

TEST(PagePolicy, ThePolicyBecomesTheFirstElementOfTheHead) {
    const std::string policy = "default-src 'self'; img-src 'self' data:";
    const std::string meta =
        "\n  <meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; img-src 'self' data:\">";
    struct Case {
        const char* html;
        std::string expected;
    };
    const Case cases[] = {
        {"<!doctype html><html><head><script src=a.js></script></head></html>",
         "<!doctype html><html><head>" + meta + "<script src=a.js></script></head></html>"},
        {"<HTML><HEAD lang=en>\n<title>x</title></HEAD>", "<HTML><HEAD lang=en>" + meta + "\n<title>x</title></HEAD>"},
        // <header> inside the body text before the head is not the head.
        {"<!-- <header> --><head><meta charset=utf-8>", "<!-- <header> --><head>" + meta + "<meta charset=utf-8>"},
    };
    for (const auto& c : cases) {
        const auto got = withContentSecurityPolicy(c.html, policy);
        ASSERT_TRUE(got.has_value()) << c.html;
        EXPECT_EQ(*got, c.expected);
    }
}

TEST(PagePolicy, ADocumentWithoutAHeadIsNotServedAndThePolicyCannotBreakOutOfItsAttribute) {
    // A tag cut off before its closing bracket is no head, and neither is header, which merely
    // begins with the same letters.
    for (const char* html : {"", "<html><body>no head</body></html>", "<header>", "<head"}) {
        EXPECT_EQ(withContentSecurityPolicy(html, "default-src 'self'"), std::nullopt) << html;
    }
    // The quote would end the content attribute, so it must come back as an entity.
    const auto got = withContentSecurityPolicy("<head>", "a\"><script>x</script>&");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got,
              "<head>\n  <meta http-equiv=\"Content-Security-Policy\" "
              "content=\"a&quot;&gt;&lt;script&gt;x&lt;/script&gt;&amp;\">");
}
