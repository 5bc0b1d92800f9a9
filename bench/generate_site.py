#!/usr/bin/env python3
"""Writes a benchmark site of N pages, deterministically, into a folder:

  template.xml, header.html     the templates and the shared header every page includes
  page.xml, more/part1.xml,     the pages: a quarter in page.xml, the rest in two further
  more/part2.xml                page files, part2 brought in from part1
  site.xml, site.xsl            the same site as one XML document and an XSLT 1.0 stylesheet
                                that makes xsltproc write the same pages
  expected/out/*.html           the exact bytes every page must hold

Every page lands in out/ under the folder the build runs in. The templates are described once
below and turned into template.xml, the stylesheet and the expected pages alike.

usage: generate_site.py PAGES FOLDER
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


def template_xml():
    body = "".join("  <%s>\n%s  </%s>\n" % (name, markup_directives(ds, "    "), name)
                   for name, ds in TEMPLATES.items())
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


def site_xsl(header):
    templates = ""
    for name, directives in TEMPLATES.items():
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
def expand(entry, directives, header, out):
    for d in directives:
        if d[0] == "raw":
            out.append(d[1])
        elif d[0] == "paste":
            value = entry.get(d[1])
            if value is not None:
                out.append(value)
        elif d[0] == "if":
            if entry.get(d[1]) is not None:
                expand(entry, d[2], header, out)
        elif d[0] == "dosubs":
            for child in entry.children:
                if child.name == "include":
                    out.append(header)
                else:
                    expand(child, TEMPLATES[child.name], header, out)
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
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    count = int(sys.argv[1])
    folder = sys.argv[2]
    rng = random.Random(20261222)
    header = header_html(rng)
    pages = [make_page(rng, i) for i in range(count)]

    first = count // 4
    second = first + (count - first) // 2
    part2 = Entry("part2", [], pages[second:])
    part1 = Entry("part1", [], pages[first:second] + [Entry("more", [("value", "more/part2.xml")])])
    main_file = Entry("pages", [], pages[:first] + [Entry("more", [("value", "more/part1.xml")])])

    write(os.path.join(folder, "template.xml"), template_xml())
    write(os.path.join(folder, "header.html"), header)
    write(os.path.join(folder, "page.xml"), markup_entry(main_file, ""))
    write(os.path.join(folder, "more", "part1.xml"), markup_entry(part1, ""))
    write(os.path.join(folder, "more", "part2.xml"), markup_entry(part2, ""))
    write(os.path.join(folder, "site.xml"),
          '<?xml version="1.0" encoding="UTF-8"?>\n<site>\n%s</site>\n'
          % "".join(xml_entry(page, " ") for page in pages))
    write(os.path.join(folder, "site.xsl"), site_xsl(header))
    for page in pages:
        out = []
        expand(page, TEMPLATES["page"], header, out)
        write(os.path.join(folder, "expected", page.get("output")), "".join(out))


if __name__ == "__main__":
    main()
