/*
 * Edits an application manifest as plain text with string searches, not an XML parser, so every
 * byte it does not touch stays as written. SetExecutionLevel and SetAssemblyVersion each overwrite
 * one attribute value located by FindAttribute, inside the quotes; SetDpiAwareness deletes any
 * existing dpiAware and dpiAwareness elements with RemoveElements and inserts a new pair, matching
 * the file's indentation and line breaks through IndentOf and LineEnd. Each public function checks
 * its argument before touching the text and reports problems through error.
 */
#include "pack/manifest_edit.h"

#include <stdint.h>

#include "pack/version_info.h"

namespace pack {

namespace {

// The value of attribute within the element starting at elementStart:
// where its text begins and how long it is.
bool FindAttribute(const std::string& text, size_t elementStart, const std::string& attribute, size_t& valueStart,
                   size_t& valueLength) {
    // Only the start tag is searched: matches at or after its first '>' are ignored.
    size_t elementEnd = text.find('>', elementStart);
    if (elementEnd == std::string::npos) return false;
    for (size_t at = elementStart; (at = text.find(attribute, at)) != std::string::npos && at < elementEnd; ++at) {
        // The attribute must follow white space, so "level" inside "xlevel" is passed over; at is
        // past elementStart since the element starts with '<'.
        char before = text[at - 1];
        if (before != ' ' && before != '\t' && before != '\n' && before != '\r') continue;
        size_t equals = text.find_first_not_of(" \t\r\n", at + attribute.size());
        // A match not followed by '=' (white space allowed between) is skipped and the search goes
        // on.
        if (equals == std::string::npos || text[equals] != '=') continue;
        size_t quote = text.find_first_not_of(" \t\r\n", equals + 1);
        // An unquoted value ends the search with false rather than trying further matches.
        if (quote == std::string::npos || (text[quote] != '"' && text[quote] != '\'')) return false;
        // The closing quote is the same character as the opening one. Example: level="asInvoker"
        // gives a start just past the first quote and a length of 9.
        size_t close = text.find(text[quote], quote + 1);
        if (close == std::string::npos || close > elementEnd) return false;
        valueStart = quote + 1;
        valueLength = close - quote - 1;
        return true;
    }
    return false;
}

// Removes every <name ...>...</name> or <name .../> element with the
// white space that led up to it on its line.
void RemoveElements(std::string& text, const std::string& name) {
    // The search goes on from where the last element was erased, so every matching element goes,
    // not only the first.
    for (size_t from = 0, start; (start = text.find("<" + name, from)) != std::string::npos;) {
        // <dpiAware is also how <dpiAwareness begins.
        char next = text[start + 1 + name.size()];
        // The name must end at white space, '>' or '/'; otherwise the match is a longer name and
        // is skipped.
        if (next != ' ' && next != '>' && next != '/' && next != '\t' && next != '\r' && next != '\n') {
            from = start + 1;
            continue;
        }
        size_t tagEnd = text.find('>', start);
        if (tagEnd == std::string::npos) return;
        size_t end = tagEnd + 1;
        // A start tag ending in "/>" is the whole element; otherwise the element runs to the end
        // of its closing tag.
        if (text[tagEnd - 1] != '/') {
            size_t close = text.find("</" + name, tagEnd);
            if (close == std::string::npos) return;
            end = text.find('>', close);
            if (end == std::string::npos) return;
            ++end;
        }
        // When only spaces and tabs lie between the line's newline and the element, erasing starts
        // at that newline, so the element's line disappears instead of leaving a blank one.
        size_t lineStart = text.find_last_not_of(" \t", start - 1);
        if (lineStart != std::string::npos && text[lineStart] == '\n') start = lineStart;
        text.erase(start, end - start);
        // The text after the erased part has moved to start, so searching resumes there.
        from = start;
    }
}

// The indentation of the line that holds position at.
std::string IndentOf(const std::string& text, size_t at) {
    // Takes the spaces and tabs from the start of the line up to its first other character.
    // Example: at the '<' of "    </assembly>" it gives four spaces.
    size_t lineStart = text.rfind('\n', at);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    size_t first = text.find_first_not_of(" \t", lineStart);
    return text.substr(lineStart, (first == std::string::npos ? at : first) - lineStart);
}

// CRLF as soon as one appears anywhere in the manifest, otherwise LF.
std::string LineEnd(const std::string& text) { return text.find("\r\n") != std::string::npos ? "\r\n" : "\n"; }

}  // namespace

// Names are compared case-sensitively; only the first requestedExecutionLevel is changed, and a
// manifest without one is an error.
bool SetExecutionLevel(std::string& manifest, const std::string& level, std::string& error) {
    if (level != "asInvoker" && level != "highestAvailable" && level != "requireAdministrator") {
        error = "--execution-level takes asInvoker, highestAvailable or requireAdministrator, not " + level;
        return false;
    }
    size_t element = manifest.find("<requestedExecutionLevel");
    size_t start = 0, length = 0;
    if (element == std::string::npos || !FindAttribute(manifest, element, "level", start, length)) {
        error = "the manifest has no requestedExecutionLevel to change";
        return false;
    }
    manifest.replace(start, length, level);
    return true;
}

bool SetDpiAwareness(std::string& manifest, const std::string& awareness, std::string& error) {
    const char* legacy = nullptr;
    const char* modern = nullptr;
    // Each choice gives the value for the older dpiAware element and the one for dpiAwareness.
    if (awareness == "unaware") {
        legacy = "false", modern = "unaware";
    } else if (awareness == "system") {
        legacy = "true", modern = "system";
    } else if (awareness == "permonitor") {
        legacy = "true/pm", modern = "PerMonitor";
    } else if (awareness == "permonitorv2") {
        // Systems before PerMonitorV2 read the next entry of the list.
        legacy = "true/pm", modern = "PerMonitorV2, PerMonitor";
    } else {
        error = "--dpi-aware takes unaware, system, permonitor or permonitorv2, not " + awareness;
        return false;
    }
    // Both old forms are removed first, so the new pair is never doubled.
    RemoveElements(manifest, "dpiAwareness");
    RemoveElements(manifest, "dpiAware");
    std::string eol = LineEnd(manifest);
    size_t close = manifest.find("</windowsSettings>");
    if (close == std::string::npos) {
        // The last </assembly>; the new block goes just before it, one step of two spaces deeper
        // than that line.
        size_t end = manifest.rfind("</assembly>");
        if (end == std::string::npos) {
            error = "the manifest has no </assembly>";
            return false;
        }
        std::string indent = IndentOf(manifest, end) + "  ";
        manifest.insert(end, indent + "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">" + eol + indent +
                                 "  <windowsSettings>" + eol + indent + "  </windowsSettings>" + eol + indent +
                                 "</application>" + eol);
        // Searched again because the insertion created the only closing tag.
        close = manifest.find("</windowsSettings>");
    }
    // Before the closing tag, each new line indented one step more than it.
    std::string indent = IndentOf(manifest, close);
    // close sits after its line's indentation, so the first element gets that indentation plus two
    // spaces, and the trailing eol plus indent gives </windowsSettings> back its own. Example:
    // with "    </windowsSettings>" both elements get six spaces.
    manifest.insert(close, "  <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">" +
                               std::string(legacy) + "</dpiAware>" + eol + indent +
                               "  <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">" +
                               modern + "</dpiAwareness>" + eol + indent);
    return true;
}

// Whatever ParseVersionNumbers accepts, the attribute is written as four dotted numbers.
bool SetAssemblyVersion(std::string& manifest, const std::string& version, std::string& error) {
    uint16_t parts[4];
    if (!ParseVersionNumbers(version, parts)) {
        error = "a version is 1 to 4 numbers from 0 to 65535 with dots between: " + version;
        return false;
    }
    // Only the first assemblyIdentity is a candidate.
    size_t element = manifest.find("<assemblyIdentity");
    size_t dependency = manifest.find("<dependency");
    size_t start = 0, length = 0;
    // The first identity is the application's; those in a dependency are not ours to change.
    if (element == std::string::npos || (dependency != std::string::npos && dependency < element) ||
        !FindAttribute(manifest, element, "version", start, length))
        return true;
    // A manifest with no own identity or no version attribute is left as it is and still counts as
    // success; otherwise only the value inside the quotes is replaced.
    manifest.replace(start, length,
                     std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
                         std::to_string(parts[3]));
    return true;
}

}  // namespace pack
