#!/usr/bin/env python3
"""Checks the language files against the program's sources: every text id a window uses has a non-empty
text in each language, with the built-in text's printf conversions in the same order (the program shows
the built-in text for a translation whose conversions differ)."""
import os
import re
import sys

# A call with a text id and its built-in text: ptv_text(12, "..."), Text(12, "..."), Choice(61, "..."),
# Warn(160, "..."), const Choice name(61, "..."), AddBox(parent, frame, 60, "..."), AddBehaviourField(box, top, 64, "...", ...).
STRING = r'"(?:[^"\\]|\\.)*"(?:\s*"(?:[^"\\]|\\.)*")*'
CALLS = [
    re.compile(r'\b(?:ptv_text|Text|Choice|Warn)\(\s*(\d+)\s*,\s*(' + STRING + ')'),
    re.compile(r'\bChoice\s+\w+\(\s*(\d+)\s*,\s*(' + STRING + ')'),
    re.compile(r'\bAddBox\([^;]*?\),\s*(\d+)\s*,\s*(' + STRING + ')'),
    re.compile(r'\bAddBehaviourField\(\s*[^,]+,\s*[^,]+,\s*(\d+)\s*,\s*(' + STRING + ')'),
]
CONVERSION = re.compile(r'%(?:%|[-+ #0]*(?:\*|\d+)?(?:\.(?:\*|\d+))?(?:hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcspn])')


def literal(text):
    parts = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
    return bytes(''.join(parts), 'utf-8').decode('unicode_escape').encode('latin-1').decode('utf-8')


def conversions(text):
    return [c for c in CONVERSION.findall(text) if c != '%%']


def used_texts(source_dir):
    texts = {}
    for root, _, files in os.walk(source_dir):
        for name in files:
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(root, name)
            with open(path, encoding='utf-8') as f:
                code = f.read()
            for call in CALLS:
                for match in call.finditer(code):
                    texts.setdefault(int(match.group(1)), (literal(match.group(2)), path))
    return texts


def language_texts(path):
    """The texts of a language file by id (None for an empty one), read as the program reads them."""
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    texts, current = [], None
    for line in lines[1:]:
        line = line.rstrip('\r')
        if current is None:
            if line == '#':
                current = []
        elif line == '#':
            texts.append('\n'.join(current) if current else None)
            current = None
        else:
            current.append(line)
    return dict(enumerate(texts))


def main():
    source_dir, language_dir = sys.argv[1], sys.argv[2]
    used = used_texts(source_dir)
    if len(used) < 100:
        print(f'only {len(used)} text ids found in {source_dir}: the scan no longer sees the calls')
        return 1
    failures = []
    names = sorted(os.listdir(language_dir))
    for name in ('Deutsch', 'Français', 'Español'):
        if name not in names:
            failures.append(f'{name}: no such language file')
    for name in names:
        texts = language_texts(os.path.join(language_dir, name))
        for id, (builtin, where) in sorted(used.items()):
            text = texts.get(id)
            if not text:
                failures.append(f'{name}: text {id} ("{builtin}", {os.path.basename(where)}) is missing')
            elif conversions(text) != conversions(builtin):
                failures.append(f'{name}: text {id} has conversions {conversions(text)}, '
                                f'the built-in text {conversions(builtin)}')
    for failure in failures:
        print(failure)
    print(f'{len(used)} text ids used, {len(names)} language files, {len(failures)} problems')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
