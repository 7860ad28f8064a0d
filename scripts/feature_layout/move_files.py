#!/usr/bin/env python3
"""Moves files as a list of moves says (moves.txt beside this script by default) and rewrites
every mention of their paths: the full paths in sources, tests and build lists, and the paths
relative to the feature folder in that folder's CMakeLists.txt. Run from anywhere inside the
repository; moves already made are skipped, so running it again changes nothing."""

import os
import re
import subprocess
import sys

TEXT_SUFFIXES = ('.h', '.cpp', '.txt', '.cmake', '.md', '.py', '.sh', '.in')


def repository_root():
    return subprocess.check_output(['git', 'rev-parse', '--show-toplevel'], text=True).strip()


def read_moves(path):
    moves = []
    with open(path, encoding='utf-8') as listing:
        for line in listing:
            line = line.strip()
            if line and not line.startswith('#'):
                old, new = line.split()
                moves.append((old, new))
    return moves


def text_files(root):
    listed = subprocess.check_output(['git', 'ls-files'], cwd=root, text=True).splitlines()
    return [f for f in listed if f.endswith(TEXT_SUFFIXES) and os.path.isfile(os.path.join(root, f))]


def feature_of(path):
    parts = path.split('/')
    return parts[1] if len(parts) > 2 and parts[0] == 'features' else None


def main():
    root = repository_root()
    listing = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'moves.txt')
    moves = read_moves(listing)
    for old, new in moves:
        if os.path.exists(os.path.join(root, old)):
            os.makedirs(os.path.dirname(os.path.join(root, new)), exist_ok=True)
            subprocess.check_call(['git', 'mv', old, new], cwd=root)

    full = {old: new for old, new in moves}
    full_pattern = re.compile(r'(?<![\w/])(' + '|'.join(re.escape(o) for o in sorted(full, key=len, reverse=True)) + r')(?![\w/])')
    relative = {}
    for old, new in moves:
        feature = feature_of(old)
        prefix = 'features/%s/' % feature
        relative.setdefault(feature, {})[old[len(prefix):]] = new[len(prefix):]
    patterns = {
        feature: re.compile(r'(?<![\w/.])(' + '|'.join(re.escape(o) for o in sorted(paths, key=len, reverse=True)) + r')(?![\w/])')
        for feature, paths in relative.items()
    }

    for name in text_files(root):
        path = os.path.join(root, name)
        with open(path, encoding='utf-8') as source:
            text = source.read()
        changed = full_pattern.sub(lambda m: full[m.group(1)], text)
        feature = feature_of(name)
        if feature in patterns and name == 'features/%s/CMakeLists.txt' % feature:
            changed = patterns[feature].sub(lambda m: relative[feature][m.group(1)], changed)
        if changed != text:
            with open(path, 'w', encoding='utf-8') as source:
                source.write(changed)


if __name__ == '__main__':
    main()
