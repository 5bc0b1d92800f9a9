#!/usr/bin/env python3
"""Writes a benchmark site of N pages of one of two shapes, deterministically, into a folder:

  template.xml, header.html     the templates and the shared header every page includes
  page.xml, more/part1.xml,     the pages: a quarter in page.xml, the rest in two further
  more/part2.xml                page files, part2 brought in from part1
  site.xml, site.xsl            the same site as one XML document and an XSLT 1.0 stylesheet
                                that makes xsltproc write the same pages
  expected/out/*.html           the exact bytes every page must hold

Every page lands in out/ under the folder the build runs in. The templates are described once
below and turned into template.xml, the stylesheet and the expected pages alike.

The light shape (the default) is the site whose figures are compared from round to round, and
must not change: a page of 12 sub-entries (a list of 8 items among them), about 3.0 KB of
markup and 5.0 KB of page. The heavy shape puts more of each page in the markup and in the
templates, as a long article has it: 20 sub-entries a page (a list of 6 items among them, and
figures, a quote, a side note and a block of code, with templates of their own), about 4.9 KB
of markup and 7.4 KB of page: more to read and expand a page, and more bytes written for each
file created.

usage: generate_site.py PAGES FOLDER [light|heavy]
"""
import os
import random
import sys

DATE = "12/25/2003"       # what <date /> writes with SOURCE_DATE_EPOCH below
SOURCE_DATE_EPOCH = "1072310400"

# Directives: ('raw', text), ('paste', attribute), ('if', attribute, [directives]),
# ('dosubs',), ('date',).
TEMPLATES = {
    "page": [
        ("raw", '<!DOCTYPE html>\n<html lang="en">\n<head>\n\t<meta charset="utf-8">\n\t<title>'),
        ("paste", "title"),
        ("raw", " \u2013 Field Notes</title>\n"),
        ("if", "description", [
            ("raw", '\t<meta name="description" content="'),
            ("paste", "description"),
            ("raw", '">\n'),
        ]),
        ("raw", "</head>\n<body>\n"),
        ("dosubs",),
        ("raw", "<footer>\n"),
        ("if", "author", [
            ("raw", '\t<p class="author">Written by '),
            ("paste", "author"),
            ("raw", "</p>\n"),
        ]),
        ("raw", "\t<p>Built on "),
        ("date",),
        ("raw", '. Paths such as C:\\sites\\notes are kept "as is".</p>\n</footer>\n</body>\n</html>\n'),
    ],
    "heading": [
        ("raw", '<h2 id="'), ("paste", "id"), ("raw", '">'), ("paste", "text"), ("raw", "</h2>\n"),
    ],
    "para": [
        ("if", "note", [("raw", '<p class="note">'), ("paste", "note"), ("raw", "</p>\n")]),
        ("raw", "<p>"), ("paste", "text"), ("raw", "</p>\n"),
    ],
    "list": [("raw", "<ul>\n"), ("dosubs",), ("raw", "</ul>\n")],
    "item": [
        ("raw", "\t<li>"),
        ("if", "href", [("raw", '<a href="'), ("paste", "href"), ("raw", '">')]),
        ("paste", "text"),
        ("if", "href", [("raw", "</a>")]),
        ("raw", "</li>\n"),
    ],
}

# The heavy shape's templates: the light ones, and four more whose literal text is a larger
# share of what they write.
HEAVY_TEMPLATES = dict(TEMPLATES, **{
    "figure": [
        ("raw", '<figure class="photo">\n\t<img src="'), ("paste", "src"),
        ("raw", '" alt="'), ("paste", "alt"),
        ("raw", '" loading="lazy" decoding="async" width="960" height="640"\n\t\tsizes="(max-width: 960px) 100vw, 960px">\n'),
        ("if", "caption", [("raw", "\t<figcaption>"), ("paste", "caption"), ("raw", "</figcaption>\n")]),
        ("raw", "</figure>\n"),
    ],
    "quote": [
        ("raw", '<blockquote class="pull" cite="#more">\n\t<p>'), ("paste", "text"), ("raw", "</p>\n"),
        ("if", "cite", [("raw", '\t<footer><cite>'), ("paste", "cite"), ("raw", "</cite></footer>\n")]),
        ("raw", "</blockquote>\n"),
    ],
    "aside": [
        ("raw", '<aside class="note" role="note" aria-label="Side note">\n\t<h3 class="note-title">'), ("paste", "title"),
        ("raw", '</h3>\n\t<p class="note-text">'), ("paste", "text"), ("raw", "</p>\n</aside>\n"),
    ],
    "code": [
        ("raw", '<figure class="listing">\n\t<pre><code class="language-text">'), ("paste", "text"),
        ("raw", "</code></pre>\n</figure>\n"),
    ],
})

WORDS = ("river stone lantern meadow harbour ledger quiet north orchard copper signal "
         "winter bridge paper field garden market window letter season morning valley "
         "café naïve über straße łódź Ωmega résumé São jalapeño fjörd 東京").split()


class Entry:
    def __init__(self, name, attributes=(), children=()):
        self.name = name
        self.attributes = list(attributes)
        self.children = list(children)

    def get(self, attribute):
        for key, value in self.attributes:
            if key == attribute:
                return value
        return None


def sentence(rng, low, high):
    """Words from WORDS, between `low` and `high` characters long."""
    target = rng.randint(low, high)
    text = ""
    while len(text) < target:
        text += (" " if text else "") + rng.choice(WORDS)
        if rng.random() < 0.08:
            text += rng.choice([',', ';', ' \u2014', ' "quoted"', " (a\\b)"])
    # A value may not end in a backslash: the markup cannot quote one there.
    return text[:high].rstrip("\\")


def make_page(rng, number):
    page = Entry("page", [("output", "out/p%06d.html" % number),
                          ("title", sentence(rng, 12, 40).capitalize() + " #%d" % number)])
    if rng.random() < 0.7:
        page.attributes.append(("description", sentence(rng, 60, 120)))
    if rng.random() < 0.5:
        page.attributes.append(("author", rng.choice(["Ana Ruiz", "Jörg Maß", 'Sam "Doc" Lee'])))
    children = [Entry("include", [("value", "header.html")]),
                Entry("heading", [("id", "intro"), ("text", sentence(rng, 10, 30))])]
    for _ in range(6):
        para = Entry("para", [("text", sentence(rng, 100, 300))])
        if rng.random() < 0.2:
            para.attributes.append(("note", sentence(rng, 20, 60)))
        children.append(para)
    items = []
    for i in range(8):
        item = Entry("item", [("text", sentence(rng, 8, 30))])
        if rng.random() < 0.5:
            item.attributes.append(("href", "https://example.org/notes/%d/%d?ref=list&amp=1" % (number, i)))
        items.append(item)
    children.append(Entry("list", [], items))
    children.append(Entry("heading", [("id", "more"), ("text", sentence(rng, 10, 30))]))
    for _ in range(2):
        children.append(Entry("para", [("text", sentence(rng, 100, 300))]))
    page.children = children
    return page


def listing(rng):
    """A few lines of code, indented by tabs, so that values hold line feeds and tabs."""
    lines = []
    for i in range(rng.randint(4, 7)):
        lines.append("\t" * rng.randint(0, 2) + "%s(%s);" % (rng.choice(WORDS[:22]), sentence(rng, 6, 24)))
    return "\n".join(lines)


def make_heavy_page(rng, number):
    page = Entry("page", [("output", "out/p%06d.html" % number),
                          ("title", sentence(rng, 12, 40).capitalize() + " #%d" % number),
                          ("description", sentence(rng, 60, 120))])
    if rng.random() < 0.5:
        page.attributes.append(("author", rng.choice(["Ana Ruiz", "Jörg Maß", 'Sam "Doc" Lee'])))

    def para():
        entry = Entry("para", [("text", sentence(rng, 130, 320))])
        if rng.random() < 0.2:
            entry.attributes.append(("note", sentence(rng, 20, 60)))
        return entry

    def figure(i):
        entry = Entry("figure", [("src", "/images/%d/%d-%s.jpg" % (number, i, rng.choice(WORDS[:22]))),
                                 ("alt", sentence(rng, 20, 60))])
        if rng.random() < 0.7:
            entry.attributes.append(("caption", sentence(rng, 30, 90)))
        return entry

    items = []
    for i in range(6):
        item = Entry("item", [("text", sentence(rng, 8, 30))])
        if rng.random() < 0.5:
            item.attributes.append(("href", "https://example.org/notes/%d/%d?ref=list&amp=1" % (number, i)))
        items.append(item)
    quote = Entry("quote", [("text", sentence(rng, 80, 200))])
    if rng.random() < 0.6:
        quote.attributes.append(("cite", rng.choice(["Ana Ruiz", "Jörg Maß", 'Sam "Doc" Lee'])))
    # 20 sub-entries, in the order an article has them.
    page.children = (
        [Entry("include", [("value", "header.html")]),
         Entry("heading", [("id", "intro"), ("text", sentence(rng, 10, 30))])]
        + [para() for _ in range(3)]
        + [figure(1)]
        + [para() for _ in range(2)]
        + [Entry("list", [], items),
           Entry("heading", [("id", "method"), ("text", sentence(rng, 10, 30))]),
           Entry("code", [("text", listing(rng))])]
        + [para() for _ in range(2)]
        + [quote, figure(2)]
        + [para() for _ in range(2)]
        + [Entry("aside", [("title", sentence(rng, 10, 30)), ("text", sentence(rng, 80, 200))]),
           Entry("heading", [("id", "more"), ("text", sentence(rng, 10, 30))])]
        + [para() for _ in range(2)])
    return page


# What each shape's pages are made of: its templates, and how a page of it is made.
SHAPES = {
    "light": (TEMPLATES, make_page),
    "heavy": (HEAVY_TEMPLATES, make_heavy_page),
}


# --- the markup that pagebuilder reads
def markup_value(text):
    return text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")


def markup_entry(entry, indent):
    attributes = "".join(' %s="%s"' % (k, markup_value(v)) for k, v in entry.attributes)
    if not entry.children:
        return "%s<%s%s />\n" % (indent, entry.name, attributes)
    inner = "".join(markup_entry(child, indent + "  ") for child in entry.children)
    return "%s<%s%s>\n%s%s</%s>\n" % (indent, entry.name, attributes, inner, indent, entry.name)


def markup_directives(directives, indent):
    out = ""
    for d in directives:
        if d[0] == "raw":
            out += '%s<raw value="%s" />\n' % (indent, markup_value(d[1]))
        elif d[0] == "paste":
            out += '%s<paste value="%s" />\n' % (indent, d[1])
        elif d[0] == "if":
            out += '%s<if value="%s">\n%s%s</if>\n' % (indent, d[1], markup_directives(d[2], indent + "  "), indent)
        else:
            out += "%s<%s />\n" % (indent, d[0])
    return out


def template_xml(templates):
    body = "".join("  <%s>\n%s  </%s>\n" % (name, markup_directives(ds, "    "), name)
                   for name, ds in templates.items())
    return "<templates>\n" + body + "</templates>\n"


# --- the same site for xsltproc
def xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def xml_attribute(text):
    return (xml_text(text).replace('"', "&quot;").replace("\n", "&#10;")
            .replace("\t", "&#9;").replace("\r", "&#13;"))


def xml_entry(entry, indent):
    attributes = "".join(' %s="%s"' % (k, xml_attribute(v)) for k, v in entry.attributes)
    if not entry.children:
        return "%s<%s%s/>\n" % (indent, entry.name, attributes)
    inner = "".join(xml_entry(child, indent + " ") for child in entry.children)
    return "%s<%s%s>\n%s%s</%s>\n" % (indent, entry.name, attributes, inner, indent, entry.name)


def xslt_directives(directives):
    out = ""
    for d in directives:
        if d[0] == "raw":
            out += "<xsl:text>%s</xsl:text>" % xml_text(d[1])
        elif d[0] == "paste":
            out += '<xsl:value-of select="@%s"/>' % d[1]
        elif d[0] == "if":
            out += '<xsl:if test="@%s">%s</xsl:if>' % (d[1], xslt_directives(d[2]))
        elif d[0] == "dosubs":
            out += '<xsl:apply-templates select="*"/>'
        elif d[0] == "date":
            out += '<xsl:value-of select="$date"/>'
    return out


def site_xsl(header, described):
    templates = ""
    for name, directives in described.items():
        body = xslt_directives(directives)
        if name == "page":
            body = ('<exsl:document href="{@output}" method="text" encoding="UTF-8">%s'
                    "</exsl:document>" % body)
        templates += '<xsl:template match="%s">%s</xsl:template>\n' % (name, body)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"\n'
            '    xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">\n'
            '<xsl:output method="text" encoding="UTF-8"/>\n'
            '<xsl:param name="date" select="\'%s\'"/>\n'
            '<xsl:variable name="header"><xsl:text>%s</xsl:text></xsl:variable>\n'
            '<xsl:template match="/"><xsl:apply-templates select="site//page"/></xsl:template>\n'
            '<xsl:template match="include"><xsl:value-of select="$header"/></xsl:template>\n'
            '<xsl:template match="more"/>\n'
            "%s</xsl:stylesheet>\n" % (DATE, xml_text(header), templates))


# --- the pages as they must come out
def expand(entry, directives, templates, header, out):
    for d in directives:
        if d[0] == "raw":
            out.append(d[1])
        elif d[0] == "paste":
            value = entry.get(d[1])
            if value is not None:
                out.append(value)
        elif d[0] == "if":
            if entry.get(d[1]) is not None:
                expand(entry, d[2], templates, header, out)
        elif d[0] == "dosubs":
            for child in entry.children:
                if child.name == "include":
                    out.append(header)
                else:
                    expand(child, templates[child.name], templates, header, out)
        elif d[0] == "date":
            out.append(DATE)


def header_html(rng):
    links = "".join('\t\t<a href="/notes/%s.html">%s</a>\n' % (w, w.capitalize()) for w in WORDS[:24])
    text = ('<header class="site">\n\t<a class="brand" href="/">Field Notes</a>\n\t<nav>\n%s\t</nav>\n'
            '\t<p class="tagline">Notes from the field, kept since 1998 \u2014 "small, plain, fast".</p>\n'
            '</header>\n' % links)
    while len(text.encode()) < 2000:
        text += "<!-- %s -->\n" % sentence(rng, 40, 70)
    return text


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    if len(sys.argv) not in (3, 4) or (len(sys.argv) == 4 and sys.argv[3] not in SHAPES):
        sys.exit(__doc__)
    count = int(sys.argv[1])
    folder = sys.argv[2]
    templates, make = SHAPES[sys.argv[3] if len(sys.argv) == 4 else "light"]
    rng = random.Random(20261222)
    header = header_html(rng)
    pages = [make(rng, i) for i in range(count)]

    first = count // 4
    second = first + (count - first) // 2
    part2 = Entry("part2", [], pages[second:])
    part1 = Entry("part1", [], pages[first:second] + [Entry("more", [("value", "more/part2.xml")])])
    main_file = Entry("pages", [], pages[:first] + [Entry("more", [("value", "more/part1.xml")])])

    write(os.path.join(folder, "template.xml"), template_xml(templates))
    write(os.path.join(folder, "header.html"), header)
    write(os.path.join(folder, "page.xml"), markup_entry(main_file, ""))
    write(os.path.join(folder, "more", "part1.xml"), markup_entry(part1, ""))
    write(os.path.join(folder, "more", "part2.xml"), markup_entry(part2, ""))
    write(os.path.join(folder, "site.xml"),
          '<?xml version="1.0" encoding="UTF-8"?>\n<site>\n%s</site>\n'
          % "".join(xml_entry(page, " ") for page in pages))
    write(os.path.join(folder, "site.xsl"), site_xsl(header, templates))
    for page in pages:
        out = []
        expand(page, templates["page"], templates, header, out)
        write(os.path.join(folder, "expected", page.get("output")), "".join(out))


if __name__ == "__main__":
    main()
