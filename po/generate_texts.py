#!/usr/bin/env python3
"""Turns the translation catalogues into the C++ tables the core and the command line use.

    generate_texts.py HEADER SOURCE en.po nl.po ... (in the order the settings number languages)

HEADER lists the catalogues' entries (context, English text, whether it has plural forms) so that
code names an entry by its English text and a name that is in no catalogue fails to compile.
SOURCE holds every language's texts and each catalogue's Plural-Forms expression as a function.
The first catalogue, English, gives the entries and their order; an entry another catalogue
leaves untranslated (or marks fuzzy) falls back to English, as gettext does. A catalogue is
refused when a translation's {placeholders} differ from its English text's, when it holds an
entry English does not, or when its strings use an escape other than \\\\ \\" \\n \\t.
Line breaks are written as \\n in the catalogues and come out as CR LF, as the window shows them.
"""

import re
import sys

PLACEHOLDER = re.compile(r"\{[a-z_]+\}")
PLURAL_EXPRESSION = re.compile(r"^[n0-9%<>=!&|?:() ]+$")


class CatalogueError(Exception):
    pass


def unquote(text, where):
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise CatalogueError(f"{where}: a string must be in double quotes")
    body = text[1:-1]
    out = []
    at = 0
    while at < len(body):
        c = body[at]
        if c == "\\":
            escape = body[at + 1 : at + 2]
            if escape not in ('"', "\\", "n", "t"):
                raise CatalogueError(f"{where}: escape \\{escape} is not taken")
            out.append({"n": "\n", "t": "\t"}.get(escape, escape))
            at += 2
            continue
        if c == '"':
            raise CatalogueError(f"{where}: a double quote inside a string must be \\\"")
        out.append(c)
        at += 1
    return "".join(out)


def read_catalogue(path):
    """The entries of a PO file: {(context, msgid): entry} in file order, and its header."""
    entries = {}
    current = None
    field = None
    flags = set()

    def finish():
        nonlocal current, flags
        if current is not None:
            key = (current.get("msgctxt", ""), current["msgid"])
            if key in entries:
                raise CatalogueError(f"{path}: {key} is in the catalogue twice")
            current["fuzzy"] = "fuzzy" in flags
            entries[key] = current
        current = None
        flags = set()

    with open(path, encoding="utf-8") as lines:
        for number, raw in enumerate(lines, 1):
            line = raw.strip()
            where = f"{path}:{number}"
            if not line:
                continue
            if line.startswith("#,"):
                if current is not None and field is not None and "msgstr" in field:
                    finish()
                flags |= {flag.strip() for flag in line[2:].split(",")}
                continue
            if line.startswith("#"):
                continue
            if line.startswith('"'):
                if current is None or field is None:
                    raise CatalogueError(f"{where}: a string continues nothing")
                current[field] += unquote(line, where)
                continue
            keyword, _, rest = line.partition(" ")
            if keyword in ("msgctxt", "msgid") and current is not None and "msgid" in current and (
                keyword == "msgctxt" or any(k.startswith("msgstr") for k in current)
            ):
                finish()
            if current is None:
                current = {}
            if not re.fullmatch(r"msgctxt|msgid|msgid_plural|msgstr|msgstr\[[0-9]\]", keyword):
                raise CatalogueError(f"{where}: {keyword} is no keyword of a catalogue")
            field = keyword
            current[field] = unquote(rest.strip(), where)
    finish()
    header = entries.pop(("", ""), None)
    if header is None:
        raise CatalogueError(f"{path}: no header")
    return entries, header["msgstr"]


def plural_rule(header, path):
    match = re.search(r"^Plural-Forms:\s*nplurals=([0-9]+);\s*plural=(.*?);?\s*$", header, re.M)
    if not match:
        raise CatalogueError(f"{path}: no Plural-Forms in the header")
    count, expression = int(match.group(1)), match.group(2).strip()
    if not PLURAL_EXPRESSION.match(expression) or count < 1:
        raise CatalogueError(f"{path}: Plural-Forms is no C expression of n: {expression}")
    return count, expression


def forms_of(entry, plurals):
    if "msgid_plural" in entry:
        return [entry.get(f"msgstr[{form}]", "") for form in range(plurals)]
    return [entry.get("msgstr", "")]


def check_placeholders(english, forms, path, key):
    expected = set(PLACEHOLDER.findall(english["msgid"])) | set(
        PLACEHOLDER.findall(english.get("msgid_plural", ""))
    )
    for form in forms:
        found = set(PLACEHOLDER.findall(form))
        if form and found != expected:
            raise CatalogueError(
                f"{path}: {key}: the translation's placeholders {sorted(found)} are not the "
                f"English text's {sorted(expected)}"
            )


def cpp_string(text):
    escaped = (
        text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t").replace("\n", "\\r\\n")
    )
    return f'"{escaped}"'


def generate(header_path, source_path, catalogue_paths):
    english_entries, english_header = read_catalogue(catalogue_paths[0])
    keys = list(english_entries)
    languages = []
    for path in catalogue_paths:
        entries, header = read_catalogue(path)
        plurals, expression = plural_rule(header, path)
        for key in entries:
            if key not in english_entries:
                raise CatalogueError(f"{path}: {key} is not in {catalogue_paths[0]}")
        texts = []
        for key in keys:
            english = english_entries[key]
            entry = entries.get(key)
            if entry is not None and ("msgid_plural" in entry) != ("msgid_plural" in english):
                raise CatalogueError(f"{path}: {key} has plural forms in one catalogue only")
            forms = forms_of(entry, plurals) if entry and not entry["fuzzy"] else []
            check_placeholders(english, forms, path, key)
            texts.append(forms if forms and all(forms) else None)
        languages.append((plurals, expression, texts))

    # English is the fallback of every entry, so it must have them all.
    english_texts = languages[0][2]
    for key, forms in zip(keys, english_texts):
        if forms is None:
            raise CatalogueError(f"{catalogue_paths[0]}: {key} has no text")
    most_forms = max(plurals for plurals, _, _ in languages)

    with open(header_path, "w", encoding="utf-8") as header:
        header.write(
            "// Generated from po/*.po by po/generate_texts.py: edit the catalogues, not this.\n"
            "#pragma once\n\n#include <array>\n#include <cstddef>\n#include <string_view>\n\n"
            "namespace kavrel::catalogue {\n\n"
            "struct Entry {\n    std::string_view context;\n    std::string_view english;\n"
            "    bool plural;\n};\n\n"
            f"inline constexpr std::size_t language_count = {len(languages)};\n"
            f"inline constexpr std::size_t most_forms = {most_forms};\n"
            f"inline constexpr std::array<Entry, {len(keys)}> entries {{ {{\n"
        )
        for key in keys:
            plural = "true" if "msgid_plural" in english_entries[key] else "false"
            header.write(f"    {{ {cpp_string(key[0])}, {cpp_string(key[1])}, {plural} }},\n")
        header.write("} };\n\n} // namespace kavrel::catalogue\n")

    with open(source_path, "w", encoding="utf-8") as source:
        source.write(
            "// Generated from po/*.po by po/generate_texts.py: edit the catalogues, not this.\n"
            '#include "lang/catalogue.h"\n\n#include <cstdint>\n\n'
            "namespace kavrel::catalogue {\n\nnamespace {\n\n"
            "    using Forms = std::array<std::string_view, most_forms>;\n\n"
            "    // By language, then by entry; empty where a language lacks the entry.\n"
            "    constexpr std::array<std::array<Forms, entries.size()>, language_count> "
            "texts { {\n"
        )
        for plurals, _, texts in languages:
            source.write("        { {\n")
            for forms in texts:
                listed = ", ".join(cpp_string(form) for form in forms or [""])
                source.write(f"            {{ {listed} }},\n")
            source.write("        } },\n")
        source.write("    } };\n\n")
        source.write(
            "    // Each catalogue's Plural-Forms: its number of forms and its expression.\n"
            f"    constexpr std::array<std::size_t, language_count> form_counts {{ "
            + ", ".join(str(plurals) for plurals, _, _ in languages)
            + " };\n\n"
            "} // namespace\n\n"
            "std::string_view stored_text(std::size_t language, std::size_t entry, "
            "std::size_t form)\n"
            "{\n"
            "    return texts[language][entry][form];\n"
            "}\n\n"
            "std::size_t form_count(std::size_t language) { return form_counts[language]; }\n\n"
            "std::size_t plural_form(std::size_t language, std::uint64_t n)\n{\n"
            "    switch (language) {\n"
        )
        for language, (_, expression, _) in enumerate(languages):
            source.write(
                f"    case {language}:\n        return static_cast<std::size_t>({expression});\n"
            )
        source.write("    }\n    return n == 1 ? 0 : 1;\n}\n\n} // namespace kavrel::catalogue\n")


def main(arguments):
    if len(arguments) < 4:
        sys.exit(__doc__)
    try:
        generate(arguments[1], arguments[2], arguments[3:])
    except CatalogueError as error:
        sys.exit(f"generate_texts.py: {error}")


if __name__ == "__main__":
    main(sys.argv)
