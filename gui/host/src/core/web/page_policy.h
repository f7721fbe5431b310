#pragma once
// The page's content security policy, put into the documents the page scheme
// serves. Qt 6.4's web engine cannot give a custom scheme's responses headers
// (Qt 6.6 and later can), so on every Qt the host builds with the policy
// travels as a <meta http-equiv="Content-Security-Policy"> element, made the
// first element of the document's head before any script or style can run
// (such an element ignores frame-ancestors, report-uri and sandbox). The
// policy's one source is the compiled-in shell configuration; the page's own
// files carry none.

#include <optional>
#include <string>
#include <string_view>

namespace qz::core {

// `html` with the policy element inserted right after its opening <head> tag
// (matched without regard to case, attributes allowed). nullopt for a
// document without a head: it is not served, rather than served unguarded.
std::optional<std::string> withContentSecurityPolicy(std::string_view html, std::string_view policy);

}  // namespace qz::core
