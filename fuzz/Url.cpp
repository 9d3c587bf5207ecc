// Byte 0 chooses the base; byte 2 how much at the front of the text is the path that the rest is relative to, and the
// set of characters that codes leave alone; byte 3 where decoding ends.

#include <Varnex/url/URL.h>
#include <fuzz/Pieces.h>

#include <tuple>

using namespace Varnex;

namespace {

using Parts = URLImpl::Components;

constexpr const char* kBases[] = {"file:///dir/base%20file#part",
                                  "file://host/",
                                  "http://user:secret@host:81/dir/page?query",
                                  "https://host",
                                  "ftp://user@host/dir/file;type=a#x",
                                  "ftp://host:2/",
                                  "zip:file:///dir/a.zip!/dir/member#part",
                                  "zip:jar:a!/b!/"};

bool areEqual(const Parts& a, const Parts& b) {
    const auto fields = [](const Parts& p) {
        return std::tie(p.flags, p.scheme, p.host, p.port, p.user, p.password, p.path, p.query, p.fragment);
    };
    return fields(a) == fields(b);
}

/// The whole parser gives what its steps give one after another.
void checkParts(const std::string& text) {
    Parts parts, whole, inPlace;
    std::string rest = text, authority;
    const auto note = [&](bool isThere, Parts::Flag flag) {
        if (isThere) parts.flags |= flag;
    };
    note(URLImpl::parseScheme(rest, parts.scheme), Parts::Scheme);
    note(URLImpl::parseAuthority(rest, authority), Parts::Authority);
    URLImpl::parseUserPassword(authority, parts.user, parts.password);
    URLImpl::parseHostPort(authority, parts.host, parts.port);
    note(URLImpl::parsePath(rest, parts.path), Parts::Path);
    note(URLImpl::parseQuery(rest, parts.query), Parts::Query);
    note(URLImpl::parseFragment(rest, parts.fragment), Parts::Fragment);
    URLImpl::parseURL(text, whole);
    inPlace.host = text;
    URLImpl::parseURL(inPlace.host, inPlace);
    Fuzz::check(rest.empty() && areEqual(parts, whole) && areEqual(parts, inPlace));
}

/// Nothing but the URLs' own exception comes out.
void checkResolving(const URLImpl& base, const std::string& text) try {
    const URL url(URLImpl::create(text, base));
    if (!url) return;
    const std::string whole = url->toString(), there = url->toRelativeString(base), back = base.toRelativeString(*url);
    Fuzz::check(!url->refersToSameFileAs(base) || base.refersToSameDomainAs(*url));
    const URL folder(url->getBase());
    Fuzz::check(!folder || folder->getName().empty());
    const bool isFile = url->getScheme() == "file" && text.find('#') == std::string::npos;
    Fuzz::check(!isFile || URL::resolve({}, whole)->toString() == whole);
    for (const std::string& again : {text, whole, there, back}) (void)URL::resolve(url, again);
} catch (const URLImpl::Exception&) {
}

std::size_t decodeSlowly(std::string& text, const std::string& keep, std::size_t end) {
    for (std::size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i + 1)) {
        if (text.size() - i < 3 || i >= end) return i;
        const std::string digits = text.substr(i + 1, 2);
        if (digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) continue;
        const char byte = static_cast<char>(std::stoi(digits, nullptr, 16));
        if (byte != '\0' && keep.find(byte) == std::string::npos) text.replace(i, 3, 1, byte);
    }
    return std::string::npos;
}

void checkCodes(const std::string& text, const std::string& set, std::size_t end) {
    for (const std::string& keep : {std::string(), set}) {
        std::string decoded = text, slow = text;
        const std::size_t stop = URLImpl::decodeUnsafeCharacters(decoded, keep, end);
        Fuzz::check(stop == decodeSlowly(slow, keep, end) && decoded == slow);
        if (keep.find('%') != std::string::npos || text.find('\0') != std::string::npos) continue;
        std::string encoded = text;
        URLImpl::encodeUnsafeCharacters(encoded, keep);
        URLImpl::decodeUnsafeCharacters(encoded);
        Fuzz::check(encoded == text);
    }
}

void mergeSlowly(std::string& path, const std::string& base) {
    std::size_t at = 1;
    if (!path.starts_with('/')) path.insert(0, base, 0, at = base.rfind('/') + 1);
    for (;;) {
        const std::string_view rest = std::string_view(path).substr(at);
        if (rest.starts_with('/') || rest.starts_with("./")) {
            path.erase(at, rest.starts_with('/') ? 1 : 2);
            continue;
        }
        const bool isUp = rest.starts_with("../");
        const std::size_t slash = isUp ? path.rfind('/', at - 2) : path.find('/', at);
        if (slash == std::string::npos) return;
        if (isUp) path.erase(slash + 1, at - slash + 2);  // wraps at the beginning of the path
        at = slash + 1;
    }
}

void checkPaths(const std::string& path, const std::string& base) {
    std::string merged = path, slow = path, way = path;
    URLImpl::makePathAbsolute(merged, base);
    mergeSlowly(slow, base);
    Fuzz::check(merged == slow);
    Fuzz::check(URLImpl::makePathRelative(way, base) == (path.starts_with('/') && base.starts_with('/')));
    std::string cleanBase = base, goal = path;
    URLImpl::makePathAbsolute(cleanBase, "/");
    URLImpl::makePathAbsolute(goal, cleanBase);
    if ((cleanBase + goal).find("/../") != std::string::npos) return;  // above the root nothing is normal
    std::string back = goal;
    URLImpl::makePathRelative(back, cleanBase);
    URLImpl::makePathAbsolute(back, cleanBase);
    Fuzz::check(back == goal);
}

void checkInput(std::uint8_t choice, Fuzz::Sizes sizes, std::string_view input) {
    const std::string front(input.substr(0, sizes[1])), text(input.substr(front.size())), whole(input);
    for (const std::string& part : {text, whole}) {
        checkParts(part);
        checkCodes(part, front, sizes[2]);
        checkResolving(*URL::resolve({}, kBases[choice >> 1 & 7]), part);
    }
    checkPaths(text, front);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return Fuzz::run(data, size, checkInput);
}
