// Byte 0 chooses the base; byte 2 how much at the front of the text is the path that the rest is relative to, and the
// set of characters that codes leave alone; byte 3 where decoding ends.

#include <Varnex/url/URL.h>
#include <Varnex/url/URLData.h>
#include <Varnex/url/URLMemory.h>
#include <Varnex/url/URLStream.h>
#include <fuzz/Pieces.h>

using namespace Varnex;

namespace {

constexpr const char* kBases[] = {"file:///dir/base%20file#part",
                                  "file://host/",
                                  "http://user:secret@host:81/dir/page?query",
                                  "https://host",
                                  "ftp://user@host/dir/file;type=a#x",
                                  "ftp://host:2/",
                                  "zip:file:///dir/a.zip!/dir/member#part",
                                  "zip:jar:a!/b!/"};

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

void checkCodes(const std::string& text, const std::string& set, std::size_t end) {
    for (const std::string& keep : {std::string(), set}) {
        std::string decoded = text;
        const std::size_t stop = URLImpl::decodeUnsafeCharacters(decoded, keep, end);
        Fuzz::check(decoded.size() <= text.size() && (stop >= end || stop + 3 > decoded.size()));
        if (keep.find('%') != std::string::npos || text.find('\0') != std::string::npos) continue;
        std::string encoded = text;
        URLImpl::encodeUnsafeCharacters(encoded, keep);
        URLImpl::decodeUnsafeCharacters(encoded);
        Fuzz::check(encoded == text);
    }
}

void checkPaths(const std::string& path, const std::string& base) {
    std::string way = path;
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

std::string_view bytesOf(const URLImpl::Memory& memory) {
    return {memory.getData(), static_cast<std::size_t>(memory.getSize())};
}

/// The text is what follows "data:". It is refused only without a comma, and what is printed gives the same again.
void checkData(const std::string& text) try {
    const URL url(URLData::createAbsolute("data", text));
    const URLImpl::Memory memory = url->read2mem();
    const std::unique_ptr<URLImpl::Stream> stream(url->open());
    Fuzz::check(stream->getContentLength() == memory.getSize() && stream->getMimeType() == memory.getMimeType());
    Fuzz::check(Fuzz::read(*stream->rdbuf(), Fuzz::Sizes(Fuzz::kLargest)) == bytesOf(memory));

    const std::string printed = url->toString();
    const bool isBase64 = printed.find(";base64,") < printed.find(',');
    if (!isBase64 && text.find('\0') != std::string::npos) return;  // prints as "%00", which stays
    const URL again = URL::resolve({}, printed);
    const URLImpl::Memory same = again->read2mem();
    Fuzz::check(bytesOf(same) == bytesOf(memory) && same.getMimeType() == memory.getMimeType());
    Fuzz::check(again->toString() == printed);
} catch (const URLImpl::Exception&) {
    Fuzz::check(text.find(',') == std::string::npos);
}

void checkInput(std::uint8_t choice, Fuzz::Sizes sizes, std::string_view input) {
    const std::string front(input.substr(0, sizes[1])), text(input.substr(front.size())), whole(input);
    for (const std::string& part : {text, whole}) {
        checkCodes(part, front, sizes[2]);
        checkResolving(*URL::resolve({}, kBases[choice >> 1 & 7]), part);
    }
    checkPaths(text, front);
    checkData(whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return Fuzz::run(data, size, checkInput);
}
