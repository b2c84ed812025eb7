#!/usr/bin/env python3
"""Compiles one language's help pages into a .chm with chmcmd.

usage: make_chm.py CHMCMD SOURCE_DIR PROJECT.hhp STAGING_DIR OUT.chm

The sources are UTF-8. The help viewer reads a file in the code page of the
project's language (the hhp's Language line) and a page in the charset its
meta tag names, so every file is written into STAGING_DIR in that code page
first; a page that declares another charset, or a character the code page
cannot hold, stops the build. So does a page missing from the project's file
list or from the table of contents, or an entry naming no page.
"""
import os
import re
import shutil
import subprocess
import sys

# Language of the project -> the code page its viewer reads and the charset
# name a page must declare for it.
CODE_PAGES = {
    0x409: ('cp1252', 'windows-1252'),
    0x411: ('cp932', 'shift_jis'),
}


class HelpError(Exception):
    pass


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def project_language(hhp):
    m = re.search(r'^Language=(0x[0-9A-Fa-f]+)', hhp, re.M)
    if not m or int(m.group(1), 16) not in CODE_PAGES:
        raise HelpError('the project needs a Language line of ' +
                        ', '.join(hex(k) for k in CODE_PAGES))
    return CODE_PAGES[int(m.group(1), 16)]


def option(hhp, name):
    m = re.search(rf'^{name}=(.+)$', hhp, re.M)
    if not m:
        raise HelpError(f'the project has no {name} line')
    return m.group(1).strip()


def project_files(hhp):
    m = re.search(r'^\[FILES\]\s*$(.*?)(^\[|\Z)', hhp, re.M | re.S)
    return [l.strip() for l in (m.group(1) if m else '').splitlines() if l.strip()]


def check_pages(src, hhp, toc):
    pages = sorted(f for f in os.listdir(src) if f.endswith('.htm'))
    listed = project_files(hhp)
    linked = re.findall(r'<param name="Local" value="([^"]+)"', toc, re.I)
    for name, names in (('the [FILES] list', listed), ('the table of contents', linked)):
        missing = sorted(set(pages) - set(names))
        unknown = sorted(set(names) - set(pages))
        if missing:
            raise HelpError(f'pages missing from {name}: {", ".join(missing)}')
        if unknown:
            raise HelpError(f'{name} names files that do not exist: {", ".join(unknown)}')
    return pages


def stage(src, dst, name, code_page, charset):
    text = read(os.path.join(src, name))
    if name.endswith('.htm'):
        m = re.search(r'<meta[^>]*charset=([\w-]+)', text, re.I)
        if not m or m.group(1).lower() != charset:
            raise HelpError(f'{name}: the page must declare charset={charset}')
    try:
        data = text.encode(code_page)
    except UnicodeEncodeError as e:
        raise HelpError(f'{name}: {text[e.start:e.end]!r} has no place in {code_page}')
    with open(os.path.join(dst, name), 'wb') as f:
        f.write(data.replace(b'\n', b'\r\n'))


def main(chmcmd, src, project, staging, out):
    hhp = read(os.path.join(src, project))
    code_page, charset = project_language(hhp)
    toc_name = option(hhp, 'Contents file')
    compiled = option(hhp, 'Compiled file')
    pages = check_pages(src, hhp, read(os.path.join(src, toc_name)))
    shutil.rmtree(staging, ignore_errors=True)
    os.makedirs(staging)
    for name in [project, toc_name] + pages:
        stage(src, staging, name, code_page, charset)
    run = subprocess.run([chmcmd, '--no-html-scan', project], cwd=staging,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    result = os.path.join(staging, compiled)
    if run.returncode != 0 or not os.path.isfile(result):
        raise HelpError(f'chmcmd failed:\n{run.stdout}')
    shutil.copyfile(result, out)


if __name__ == '__main__':
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    try:
        main(*sys.argv[1:])
    except HelpError as e:
        sys.exit(f'make_chm.py: {sys.argv[2]}: {e}')
