#!/usr/bin/env python3
"""Turns strings.txt into the string-table resource script and a test table.

usage: make_strings_rc.py strings.txt out.rc out.inc

out.rc  UTF-8 with code_page(65001): the Japanese block at the ids, the English
        block at id + 4000 and the font-only blocks.
out.inc C++ initialisers {id, L"english", L"japanese"} for the tests, written
        with \\x escapes so that no source encoding is involved.
"""
import sys

ENGLISH_OFFSET = 4000
LANG_JAPANESE = 1041
LANG_ENGLISH = 1033
# Ids of a block must stay below the next block's start.
BLOCK_SIZE = 4000


class DataError(Exception):
    pass


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c != '\\':
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(text):
            raise DataError(f'{where}: lone backslash at the end')
        nxt = text[i + 1]
        mapped = {'n': '\n', 't': '\t', '\\': '\\'}.get(nxt)
        if mapped is None:
            raise DataError(f'{where}: unknown escape \\{nxt}')
        out.append(mapped)
        i += 2
    return ''.join(out)


def parse(path):
    texts = {}   # id -> (english, japanese)
    blocks = []  # (offset, lang, [id0, id1, id2])
    with open(path, encoding='utf-8') as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip('\r\n')
            where = f'{path}:{n}'
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            if cells[0] == 'block':
                if len(cells) != 6:
                    raise DataError(f'{where}: a block line has 6 cells')
                offset, lang = int(cells[1]), int(cells[2])
                if offset % BLOCK_SIZE or offset < 2 * BLOCK_SIZE:
                    raise DataError(f'{where}: bad block offset {offset}')
                blocks.append((offset, lang, [unescape(c, where) for c in cells[3:]]))
                continue
            if len(cells) != 3:
                raise DataError(f'{where}: expected id, English and Japanese')
            ident = int(cells[0])
            if not 0 <= ident < BLOCK_SIZE:
                raise DataError(f'{where}: id {ident} outside the block')
            if ident in texts:
                raise DataError(f'{where}: id {ident} given twice')
            english, japanese = (unescape(c, where) for c in cells[1:])
            if not english or not japanese:
                raise DataError(f'{where}: empty text (it would read as missing)')
            texts[ident] = (english, japanese)
    return texts, blocks


def rc_literal(text):
    out = []
    for c in text:
        if c == '"':
            out.append('""')
        elif c == '\\':
            out.append('\\\\')
        elif c == '\n':
            out.append('\\n')
        elif c == '\t':
            out.append('\\t')
        elif ord(c) < 0x20:
            raise DataError(f'control character {ord(c)} in {text!r}')
        else:
            out.append(c)
    return '"' + ''.join(out) + '"'


def cpp_wide(text):
    out = []
    for c in text:
        o = ord(c)
        if 0x20 <= o < 0x7F and c not in '"\\?':
            out.append(c)
        else:
            # Closing the literal after each escape keeps a following hex digit out of it.
            out.append(f'\\x{o:04x}""')
    return 'L"' + ''.join(out) + '"'


def lang_line(lang):
    return f'LANGUAGE 0x{lang & 0x3FF:02X}, 0x{lang >> 10:02X}'


def write_rc(path, texts, blocks):
    lines = ['// Generated from strings.txt by make_strings_rc.py; edit the data file.',
             '#pragma code_page(65001)', '']
    for offset, lang, pick in ((0, LANG_JAPANESE, 1), (ENGLISH_OFFSET, LANG_ENGLISH, 0)):
        lines += [lang_line(lang), 'STRINGTABLE', 'BEGIN']
        for ident in sorted(texts):
            lines.append(f'  {ident + offset}, {rc_literal(texts[ident][pick])}')
        lines += ['END', '']
    for offset, lang, entries in blocks:
        lines += [lang_line(lang), 'STRINGTABLE', 'BEGIN']
        for ident, text in enumerate(entries):
            lines.append(f'  {ident + offset}, {rc_literal(text)}')
        lines += ['END', '']
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines))


def write_inc(path, texts):
    with open(path, 'w', encoding='ascii', newline='\n') as f:
        f.write('// Generated from strings.txt by make_strings_rc.py.\n')
        for ident in sorted(texts):
            english, japanese = texts[ident]
            f.write(f'{{{ident}, {cpp_wide(english)}, {cpp_wide(japanese)}}},\n')


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    try:
        texts, blocks = parse(argv[1])
        write_rc(argv[2], texts, blocks)
        write_inc(argv[3], texts)
    except (DataError, ValueError) as e:
        sys.stderr.write(f'make_strings_rc: {e}\n')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
