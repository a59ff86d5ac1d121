#!/usr/bin/env python3
"""Fails when a library includes a header of another library it does not link directly.

Reads the link map the configure step writes (build/link-map.txt: "target|folder|links|sources"
per library made by vossa_library). A header <A/B.h> belongs to every library whose folder holds
include/A/B.h (the Platform folder's libraries share one include folder); <VossaIdentity.h> belongs
to VossaIdentity. A library's own public headers are checked with the library whose sources
include them.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.M)


def main(map_path):
    libraries = []
    for line in open(map_path, encoding='utf-8'):
        line = line.rstrip('\n')
        if not line:
            continue
        target, folder, links, sources = line.split('|')
        libraries.append((target, folder, set(filter(None, links.split(','))),
                          [s for s in sources.split(',') if s]))

    def providers(header):
        if header == 'VossaIdentity.h':
            return {'VossaIdentity'}
        return {t for t, folder, _, _ in libraries if os.path.isfile(os.path.join(folder, 'include', header))}

    problems = []
    for target, folder, links, sources in libraries:
        files = list(sources)
        for path in sources:
            try:
                text = open(path, encoding='utf-8').read()
            except OSError:
                continue
            for header in INCLUDE.findall(text):
                own = os.path.join(folder, 'include', header)
                if os.path.isfile(own) and own not in files:
                    files.append(own)
        for path in files:
            try:
                text = open(path, encoding='utf-8').read()
            except OSError:
                continue  # a generated source not written yet
            for header in INCLUDE.findall(text):
                owners = providers(header)
                if owners and target not in owners and not owners & links:
                    problems.append(f'{target}: {os.path.relpath(path, folder)} includes <{header}> '
                                    f'of {", ".join(sorted(owners))}, which it does not link')
    for p in problems:
        print(p)
    print(f'{len(libraries)} libraries checked, {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
