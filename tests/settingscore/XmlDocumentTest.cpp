#include "settings/core/XmlDocument.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::string Narrow(const std::wstring& w)
{
    std::string s;
    for (wchar_t c : w)
        s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

}  // namespace

TEST(XmlDocument, EmptyChildIsFoundAndHasNoChildren)
{
    XmlDocument doc;
    doc.SetDocumentText(L"<a><b/></a>");
    ASSERT_TRUE(doc.Parse()) << Narrow(doc.GetError());
    EXPECT_TRUE(doc.GetError().empty());
    ASSERT_TRUE(doc.FindNextChild(L"b"));
    EXPECT_EQ(L"a", doc.GetMainTagName());
    EXPECT_EQ(L"b", doc.GetChildTagName());
    ASSERT_TRUE(doc.EnterChild());
    EXPECT_EQ(L"b", doc.GetMainTagName());
    EXPECT_FALSE(doc.FindNextChild());
    EXPECT_FALSE(doc.FindNextChild(L"b"));

    const XmlDocument::Record* b = doc.GetRecord(2);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(3, b->start);
    EXPECT_EQ(4, b->tagLength);
    EXPECT_EQ(2, b->depth);
    EXPECT_TRUE(b->flags & XmlDocument::ElementEmpty);
    EXPECT_EQ(11, doc.GetRecord(1)->totalLength);
}

// The update description's walk: root of any name, first child of each name, reset
// between the lookups, entering a list and reading every entry in order.
TEST(XmlDocument, UpdateDescriptionWalk)
{
    const std::wstring text =
        L"\xFEFF<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n"
        L"<!-- generated -->\r\n"
        L"<!DOCTYPE Update [ <!ELEMENT Update ANY> <!ATTLIST Header Ver CDATA \"x>y\"> ]>\r\n"
        L"<Update>\r\n"
        L"  <Header Ver='2.1.0' UpdateType=\" 1 \" Date=\"2026&#x2D;01&#45;05\"/>\r\n"
        L"  <SetupPackURL URL=\"https://example.invalid/a.exe?x=1&amp;y=2\" Size=\"1234\"></SetupPackURL>\r\n"
        L"  <UpdateDescribeList>\r\n"
        L"    <Describe Value=\"first &lt;line&gt;\"/>\r\n"
        L"    <Other Value=\"skip\"/>\r\n"
        L"    <Describe Value=\"second &quot;q&quot; &apos;a&apos;\">text<![CDATA[<not an element>]]></Describe>\r\n"
        L"  </UpdateDescribeList>\r\n"
        L"</Update>\r\n";
    XmlDocument doc;
    doc.SetDocumentText(text);
    ASSERT_TRUE(doc.Parse()) << Narrow(doc.GetError());

    ASSERT_TRUE(doc.FindNextChild(L"Header"));
    EXPECT_EQ(L"Update", doc.GetMainTagName());
    EXPECT_EQ(L"2.1.0", doc.GetChildAttribute(L"Ver"));
    EXPECT_EQ(L" 1 ", doc.GetChildAttribute(L"UpdateType"));
    EXPECT_EQ(L"2026-01-05", doc.GetChildAttribute(L"Date"));
    EXPECT_EQ(L"", doc.GetChildAttribute(L"Missing"));
    EXPECT_EQ(L"", doc.GetChildAttribute(L"ver"));  // case-sensitive

    doc.ResetPositions();
    EXPECT_EQ(L"", doc.GetChildAttribute(L"Ver"));  // no child position
    ASSERT_TRUE(doc.FindNextChild(L"SetupPackURL"));
    EXPECT_EQ(L"https://example.invalid/a.exe?x=1&y=2", doc.GetChildAttribute(L"URL"));
    EXPECT_EQ(L"1234", doc.GetChildAttribute(L"Size"));

    doc.ResetPositions();
    ASSERT_TRUE(doc.FindNextChild(L"UpdateDescribeList"));
    ASSERT_TRUE(doc.EnterChild());
    std::vector<std::wstring> values;
    while (doc.FindNextChild(L"Describe"))
        values.push_back(doc.GetChildAttribute(L"Value"));
    ASSERT_EQ(2u, values.size());
    EXPECT_EQ(L"first <line>", values[0]);
    EXPECT_EQ(L"second \"q\" 'a'", values[1]);

    doc.ResetPositions();
    EXPECT_FALSE(doc.FindNextChild(L"EndHandle"));
    EXPECT_FALSE(doc.FindNextChild(L"Describe"));  // grandchildren are not children

    // Case-insensitive option.
    doc.SetIgnoreCase(true);
    doc.ResetPositions();
    ASSERT_TRUE(doc.FindNextChild(L"header"));
    EXPECT_EQ(L"2.1.0", doc.GetChildAttribute(L"VER"));
}

TEST(XmlDocument, SiblingsAreWalkedInOrderAndEnterChildNeedsAnElement)
{
    XmlDocument doc;
    doc.SetDocumentText(L"<r><x n='1'/><y/><x n='2'><z/></x><x n='3'/></r>");
    ASSERT_TRUE(doc.Parse());
    EXPECT_FALSE(doc.EnterChild());  // no main position yet
    std::wstring seen;
    while (doc.FindNextChild(L"x"))
        seen += doc.GetChildAttribute(L"n");
    EXPECT_EQ(L"123", seen);

    doc.ResetPositions();
    int all = 0;
    while (doc.FindNextChild())
        ++all;
    EXPECT_EQ(4, all);

    // Main position walk at the top level: a single root.
    doc.ResetPositions();
    EXPECT_TRUE(doc.FindNextElement(L"r"));
    EXPECT_FALSE(doc.FindNextElement());
    EXPECT_EQ(6, doc.GetElementCount());
    // The last child is reachable in constant time through the first child's link.
    EXPECT_EQ(6, doc.GetRecord(doc.GetRecord(1)->firstChild)->prevSibling);
}

TEST(XmlDocument, AttributeDecoding)
{
    struct Case {
        const wchar_t* raw;
        const wchar_t* decoded;
    };
    const Case cases[] = {
        {L"1&amp;2", L"1&2"},
        {L"&#65;&#x42;", L"AB"},
        {L"&foo;", L"&foo;"},  // undefined entity stays
        {L"a & b", L"a & b"},  // bare ampersand
        {L"&#0;", L"&#0;"},    // value 0 stays
        {L"&#x0;", L"&#x0;"},
        {L"&#1234567;x", L"&#1234567;x"},  // beyond Unicode stays
        {L"&#00000065;", L"&#00000065;"},  // semicolon eight characters after the digits
        {L"&#0000065;", L"A"},             // seven: accepted
        {L"&#65", L"&#65"},                // no semicolon
        {L"&#;", L"&#;"},
        {L"&#6a;", L"&#6a;"},
        {L"&#xZ1;", L"&#xZ1;"},
        {L"&#X41;", L"&#X41;"},           // only a lower-case x marks hex
        {L"&#x1F600;", L"\xD83D\xDE00"},  // outside the basic plane: a surrogate pair
        {L"&lt&gt;", L"&lt>"},
        {L"&amp;amp;", L"&amp;"},  // decoded once
        {L"&", L"&"},
        {L"&#", L"&#"},
    };
    for (const Case& c : cases) {
        const std::wstring raw = c.raw;
        EXPECT_EQ(std::wstring(c.decoded), XmlDocument::DecodeValue(raw.data(), raw.size())) << Narrow(raw);

        // The same through a document (double-quoted).
        XmlDocument doc;
        doc.SetDocumentText(L"<a><b v=\"" + raw + L"\"/></a>");
        ASSERT_TRUE(doc.Parse()) << Narrow(raw);
        ASSERT_TRUE(doc.FindNextChild(L"b"));
        EXPECT_EQ(std::wstring(c.decoded), doc.GetChildAttribute(L"v")) << Narrow(raw);
    }
}

// Entities declared in a document type declaration are never resolved, external or not.
TEST(XmlDocument, DeclaredEntitiesAreNotResolved)
{
    XmlDocument doc;
    doc.SetDocumentText(L"<!DOCTYPE r [<!ENTITY ext SYSTEM \"file:///C:/windows/win.ini\"><!ENTITY in \"inner\">]>"
                        L"<r><b v=\"&ext;&in;\"/></r>");
    ASSERT_TRUE(doc.Parse()) << Narrow(doc.GetError());
    ASSERT_TRUE(doc.FindNextChild(L"b"));
    EXPECT_EQ(L"&ext;&in;", doc.GetChildAttribute(L"v"));
}

TEST(XmlDocument, AttributeForms)
{
    XmlDocument doc;
    doc.SetDocumentText(L"<r><e a=1 b = 'x>y' c=\"it's\" flag d=\"\" e=z/></e><e2 s=v/></e2></r>");
    ASSERT_TRUE(doc.Parse()) << Narrow(doc.GetError());
    ASSERT_TRUE(doc.FindNextChild(L"e"));
    EXPECT_EQ(L"1", doc.GetChildAttribute(L"a"));
    EXPECT_EQ(L"x>y", doc.GetChildAttribute(L"b"));
    EXPECT_EQ(L"it's", doc.GetChildAttribute(L"c"));
    EXPECT_EQ(L"", doc.GetChildAttribute(L"d"));
    EXPECT_EQ(L"z/", doc.GetChildAttribute(L"e"));  // unquoted: up to a blank or '>'
    EXPECT_EQ(L"", doc.GetChildAttribute(L"flag"));
    EXPECT_EQ(L"", doc.GetChildAttribute(L"e2"));
    // An unquoted value ending in a slash does not make an empty element.
    EXPECT_FALSE(doc.GetRecord(2)->flags & XmlDocument::ElementEmpty);
    ASSERT_TRUE(doc.FindNextChild(L"e2"));
    EXPECT_EQ(L"v/", doc.GetChildAttribute(L"s"));
}

// Malformed input: the first problem is reported in the document's own words, nothing
// crashes, and Parse says false.
TEST(XmlDocument, MalformedInputs)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* error;
    };
    const Case cases[] = {
        {L"", L"Empty document"},
        {L"just text", L"No root element"},
        {L"  \r\n ", L"No root element"},
        {L"<!-- c --><?pi x?>", L"No root element"},
        {L"<a/><b/>", L"Root element has sibling"},
        {L"<a></a>tail<a/>", L"Root element has sibling"},
        {L"<a></b></a>", L"No start tag for end tag 'b' at offset 3"},
        {L"<a><b></a>", L"End tag 'a' at offset 6 does not match start tag 'b' at offset 3"},
        {L"<a><b>", L"Element 'b' at offset 3 not ended"},
        {L"<a>", L"Element 'a' at offset 0 not ended"},
        {L"<a><1/></a>", L"Incorrect tag name character at offset 3"},
        {L"<a>< b/></a>", L"Incorrect tag name character at offset 3"},
        {L"<a><!x></a>", L"Incorrect ! tag at offset 3"},
        {L"<a><!-x></a>", L"Incorrect comment tag at offset 3"},
        {L"<a><![X[y]]></a>", L"Incorrect tag at offset 3"},
        {L"<a><b", L"Element tag at offset 3 unterminated"},
        {L"<a><b x='>", L"Element tag at offset 3 unterminated"},
        {L"<a></a", L"Element end tag at offset 3 unterminated"},
        {L"<a><![CDATA[x]]</a>", L"CDATA Section at offset 3 unterminated"},
        {L"<?xml version='1.0'", L"Processing instruction at offset 0 unterminated"},
        {L"<a><!-- x -></a>", L"Comment at offset 3 unterminated"},
        {L"<!DOCTYPE a [<!ENTITY x 'y'>", L"Doctype at offset 0 unterminated"},
        {L"<!DOCTYPE a \"unclosed>", L"Doctype at offset 0 unterminated"},
        {L"<a><", L"tag at offset 3 unterminated"},
        {L"<a><!", L"tag at offset 3 unterminated"},
        {L"<a><!-", L"tag at offset 3 unterminated"},
        {L"<a><![", L"tag at offset 3 unterminated"},
        {L"<", L"tag at offset 0 unterminated"},
        {L"</a>", L"No start tag for end tag 'a' at offset 0"},
        {L"<a/></a>", L"No start tag for end tag 'a' at offset 4"},
        {L"<A></a>", L"No start tag for end tag 'a' at offset 3"},  // case-sensitive
        {L"<a></ a>", L"No start tag for end tag '' at offset 3"},
        {L"<ab></a>", L"No start tag for end tag 'a' at offset 4"},
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        doc.SetDocumentText(c.text);
        EXPECT_FALSE(doc.Parse()) << Narrow(c.text);
        EXPECT_EQ(std::wstring(c.error), doc.GetError()) << Narrow(c.text);
        EXPECT_FALSE(doc.IsWellFormed()) << Narrow(c.text);
    }
}

TEST(XmlDocument, FailedParseKeepsElementsNavigableAndNewTextResets)
{
    XmlDocument doc;
    doc.SetDocumentText(L"<a><b><c/></a><d/>");
    EXPECT_FALSE(doc.Parse());
    EXPECT_EQ(L"End tag 'a' at offset 10 does not match start tag 'b' at offset 3", doc.GetError());
    const XmlDocument::Record* b = doc.GetRecord(2);
    ASSERT_NE(nullptr, b);
    EXPECT_TRUE(b->flags & XmlDocument::ElementNotEnded);
    EXPECT_EQ(7, b->totalLength);  // up to the outer end tag
    EXPECT_FALSE(doc.GetRecord(1)->flags & XmlDocument::ElementNotEnded);
    ASSERT_TRUE(doc.FindNextChild(L"b"));
    ASSERT_TRUE(doc.EnterChild());
    EXPECT_TRUE(doc.FindNextChild(L"c"));

    // A comment or processing instruction before the root is accepted; the old error goes.
    doc.SetDocumentText(L"<?xml version=\"1.0\"?><!-- note --><a/>");
    EXPECT_TRUE(doc.GetError().empty());
    EXPECT_TRUE(doc.Parse()) << Narrow(doc.GetError());
    EXPECT_TRUE(doc.IsWellFormed());
    EXPECT_EQ(1, doc.GetElementCount());
}

// Hostile sizes: deep nesting, a huge flat document, an oversized text and every
// truncation of a valid document end quickly with an answer.
TEST(XmlDocument, HostileSizesAreBounded)
{
    {
        std::wstring deep;
        for (int i = 0; i < 100000; ++i)
            deep += L"<a>";
        XmlDocument doc;
        doc.SetDocumentText(deep);
        EXPECT_FALSE(doc.Parse());
        EXPECT_EQ(L"Element nesting too deep at offset " + std::to_wstring(3 * XmlDocument::kMaxDepth), doc.GetError());
        EXPECT_EQ(XmlDocument::kMaxDepth, doc.GetElementCount());
    }
    {
        // Nesting right at the limit is fine.
        std::wstring ok;
        for (int i = 0; i < XmlDocument::kMaxDepth; ++i)
            ok += L"<a>";
        for (int i = 0; i < XmlDocument::kMaxDepth; ++i)
            ok += L"</a>";
        XmlDocument doc;
        doc.SetDocumentText(ok);
        EXPECT_TRUE(doc.Parse()) << Narrow(doc.GetError());
    }
    {
        // More elements than the table takes (and more than one 65536-record block).
        std::wstring flat = L"<r>";
        for (int i = 0; i < XmlDocument::kMaxElements; ++i)
            flat += L"<b/>";
        flat += L"</r>";
        const DWORD t0 = GetTickCount();
        XmlDocument doc;
        doc.SetDocumentText(flat);
        EXPECT_FALSE(doc.Parse());
        EXPECT_EQ(0u, doc.GetError().find(L"Too many elements at offset "));
        EXPECT_EQ(XmlDocument::kMaxElements, doc.GetElementCount());
        // The records beyond the first block are intact.
        const XmlDocument::Record* last = doc.GetRecord(XmlDocument::kMaxElements);
        ASSERT_NE(nullptr, last);
        EXPECT_EQ(3 + 4 * (XmlDocument::kMaxElements - 2), last->start);
        EXPECT_EQ(nullptr, doc.GetRecord(XmlDocument::kMaxElements + 1));
        int children = 0;
        doc.ResetPositions();
        while (doc.FindNextChild(L"b"))
            ++children;
        EXPECT_EQ(XmlDocument::kMaxElements - 1, children);
        EXPECT_LT(GetTickCount() - t0, 10000u);
    }
    {
        XmlDocument doc;
        doc.SetDocumentText(std::wstring(XmlDocument::kMaxTextLength + 1, L' '));
        EXPECT_FALSE(doc.Parse());
        EXPECT_EQ(L"Document too large", doc.GetError());
    }
    {
        const std::wstring full = L"<?xml version=\"1.0\"?><!DOCTYPE u [<!ENTITY e \"v\">]><!-- c --><u a=\"1&amp;2\">"
                                  L"<h x='y'/><![CDATA[z]]><l><d v=\"&#65;\"></d></l></u>";
        for (size_t len = 1; len < full.size(); ++len) {
            XmlDocument doc;
            doc.SetDocumentText(full.substr(0, len));
            EXPECT_FALSE(doc.Parse()) << len;
            EXPECT_FALSE(doc.GetError().empty()) << len;
            doc.ResetPositions();
            while (doc.FindNextChild())
                doc.GetChildAttribute(L"a");
        }
        XmlDocument doc;
        doc.SetDocumentText(full);
        EXPECT_TRUE(doc.Parse()) << Narrow(doc.GetError());
    }
    {
        // A huge attribute value and a long run of ampersands decode in one pass.
        std::wstring value(200000, L'&');
        XmlDocument doc;
        doc.SetDocumentText(L"<r><b v=\"" + value + L"\"/></r>");
        ASSERT_TRUE(doc.Parse());
        ASSERT_TRUE(doc.FindNextChild());
        EXPECT_EQ(value, doc.GetChildAttribute(L"v"));
    }
}
