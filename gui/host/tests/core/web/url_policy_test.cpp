/*
 * Feeds judgeUrl a table of raw address strings and compares each answer with one of three
 * verdicts. Openable is for http and https addresses that parse, NotWeb for addresses that parse
 * under another scheme, and Unparseable for the rest. The rows share no state, and a row that
 * fails does not stop the ones after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/web/url_policy.h"

namespace {

using qz::core::judgeUrl;
using qz::core::UrlVerdict;

struct Case {
    // Raw bytes, since some rows are deliberately not UTF-8. A hex escape takes in every hex digit
    // that follows it, so a literal is split where the next letter is one, as between \xBC and the
    // c of "cher".
    std::string input;
    UrlVerdict verdict;
};

TEST(UrlPolicy, JudgesLikeAWhatwgParser) {
    const std::vector<Case> cases = {
        // Web addresses, including capitals and the forms browsers repair.
        Case{"https://guild.example/connect?code=ABCD-1234#top", UrlVerdict::Openable},
        Case{"HTTP://GUILD.EXAMPLE/", UrlVerdict::Openable}, Case{"HtTpS://Example.com", UrlVerdict::Openable},
        Case{"http:example.com", UrlVerdict::Openable}, Case{"http:\\\\example.com\\path", UrlVerdict::Openable},
        Case{"  https://example.com/ \n", UrlVerdict::Openable}, Case{"ht\ttp://exam\nple.com", UrlVerdict::Openable},
        Case{"http://example.com\\@evil.com/", UrlVerdict::Openable},
        Case{"http://user:pw@a@b.example:8080/", UrlVerdict::Openable},
        Case{"http://[::ffff:1.2.3.4]:443/", UrlVerdict::Openable}, Case{"http://0x7f.1/", UrlVerdict::Openable},
        Case{"http://4294967295/", UrlVerdict::Openable}, Case{"http://ex%41mple.com/", UrlVerdict::Openable},
        // Other schemes parse but are refused.
        Case{"mailto:officer@guild.example", UrlVerdict::NotWeb},
        Case{"file:///C:/Windows/system32/calc.exe", UrlVerdict::NotWeb},
        Case{"file://server/share", UrlVerdict::NotWeb}, Case{"javascript:alert(1)", UrlVerdict::NotWeb},
        Case{"JAVASCRIPT://example.com/%0aalert(1)", UrlVerdict::NotWeb},
        Case{"java\nscript:alert(1)", UrlVerdict::NotWeb}, Case{"quorvane://pair", UrlVerdict::NotWeb},
        Case{"ms-settings:", UrlVerdict::NotWeb}, Case{"wss://example.com/", UrlVerdict::NotWeb},
        Case{"data:text/html,<b>x</b>", UrlVerdict::NotWeb},
        // Not absolute URLs, or hosts and ports that do not parse.
        Case{"", UrlVerdict::Unparseable}, Case{"   ", UrlVerdict::Unparseable},
        Case{"not a url", UrlVerdict::Unparseable}, Case{"//example.com/", UrlVerdict::Unparseable},
        Case{"example.com/path", UrlVerdict::Unparseable}, Case{"1http://example.com", UrlVerdict::Unparseable},
        Case{"\xC2\xA0https://example.com", UrlVerdict::Unparseable}, Case{"http://", UrlVerdict::Unparseable},
        Case{"https:///", UrlVerdict::Unparseable}, Case{"http://user@/", UrlVerdict::Unparseable},
        Case{"http://:80/", UrlVerdict::Unparseable}, Case{"http://example.com:65536/", UrlVerdict::Unparseable},
        Case{"http://example.com:8a/", UrlVerdict::Unparseable}, Case{"http://exa mple.com/", UrlVerdict::Unparseable},
        Case{"http://exa%20mple.com/", UrlVerdict::Unparseable}, Case{"http://a<b/", UrlVerdict::Unparseable},
        Case{"http://1.2.3.4.5/", UrlVerdict::Unparseable}, Case{"http://256.0.0.1/", UrlVerdict::Unparseable},
        Case{"http://example.0x/", UrlVerdict::Unparseable}, Case{"http://[::1/", UrlVerdict::Unparseable},
        Case{"http://[1::2::3]/", UrlVerdict::Unparseable}, Case{"http://[::1.2.3]/", UrlVerdict::Unparseable},
        Case{"foo://a b/", UrlVerdict::Unparseable}, Case{"foo://@host/", UrlVerdict::NotWeb},
        Case{"foo://user@/", UrlVerdict::Unparseable}, Case{"file://exa mple/", UrlVerdict::Unparseable},
        // Internationalised hosts: judged by their ASCII form.
        Case{"https://b\xC3\xBC"
             "cher.example/",
             UrlVerdict::Openable},
        Case{"https://xn--bcher-kva.example/", UrlVerdict::Openable},
        Case{"https://XN--BCHER-KVA.example/", UrlVerdict::Openable},
        Case{"https://b%C3%BCcher.example/", UrlVerdict::Openable},
        Case{"https://guild\xE3\x80\x82"
             "example/",
             UrlVerdict::Openable},  // ideographic full stop
        Case{"https://xn--/", UrlVerdict::Unparseable},
        Case{"https://xn--a.example/", UrlVerdict::Unparseable},  // not valid Punycode
        Case{"https://b\xC3\xBC\xFF"
             "cher.example/",
             UrlVerdict::Unparseable},  // not UTF-8
        Case{"https://a\xC2\xA0"
             "b.example/",
             UrlVerdict::Unparseable},  // maps to a space
        Case{"https://\xC3\xBC"
             "xn--a/",
             UrlVerdict::Openable},  // one label, "xn--xn--a-jva"
    };
    for (const auto& c : cases) EXPECT_EQ(judgeUrl(c.input), c.verdict) << c.input;
}

}  // namespace
