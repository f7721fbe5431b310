#!/usr/bin/env python3
"""Runs clang-tidy over the given sources, in parallel, with the build's
compile_commands.json, and remembers each source that passed. A source whose
preprocessed text (so every header it includes), flags, checks and clang-tidy
are what they were at a run that passed is not read again: clang-tidy takes
seconds a file, the preprocessor a fraction of that.

    clang-tidy-cached.py CLANG_TIDY BUILD_DIR CACHE_DIR JOBS SOURCE...

Run from the repository's top (it reads .clang-tidy there). Prints the
findings of each source that has any and exits 1 if one has.
"""
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys
import time

CACHE_DAYS = 30


def compile_commands(build_dir):
    with open(os.path.join(build_dir, 'compile_commands.json'), encoding='utf-8') as f:
        return {os.path.realpath(e['file']): e for e in json.load(f)}


def preprocessor_args(entry):
    """The source's compile command with the preprocessor's output instead of
    an object: no launcher (ccache), no -c or -o, -E -P."""
    args = entry['arguments'] if 'arguments' in entry else shlex.split(entry['command'])
    if os.path.basename(args[0]) == 'ccache':
        args = args[1:]
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a == '-o':
            skip = True
        elif a != '-c':
            out.append(a)
    return out + ['-E', '-P']


def cache_key(source, entry, fixed):
    args = preprocessor_args(entry)
    pre = subprocess.run(args, cwd=entry['directory'], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if pre.returncode != 0:
        return None
    key = hashlib.sha256(fixed)
    key.update(source.encode() + b'\0' + '\0'.join(args).encode() + b'\0')
    key.update(pre.stdout)
    return key.hexdigest()


def main():
    tidy, build_dir, cache_dir, jobs, sources = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:]
    commands = compile_commands(build_dir)
    version = subprocess.run([tidy, '--version'], stdout=subprocess.PIPE, check=True).stdout
    with open('.clang-tidy', 'rb') as f:
        fixed = version + b'\0' + f.read() + b'\0'
    os.makedirs(cache_dir, exist_ok=True)

    def check(source):
        key = cache_key(source, commands[os.path.realpath(source)], fixed)
        mark = os.path.join(cache_dir, key) if key else None
        if mark and os.path.exists(mark):
            os.utime(mark)
            return source, True, b''
        run = subprocess.run([tidy, '-p', build_dir, '--config-file=.clang-tidy', '--quiet', source], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
        if run.returncode == 0 and mark:
            open(mark, 'wb').close()
        return source, run.returncode == 0, run.stdout

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, passed, output in pool.map(check, sources):
            if not passed:
                failed.append(source)
                sys.stdout.buffer.write(output)
                sys.stdout.flush()

    stale = time.time() - CACHE_DAYS * 86400
    for name in os.listdir(cache_dir):
        path = os.path.join(cache_dir, name)
        if os.path.getmtime(path) < stale:
            os.remove(path)

    if failed:
        print(f'clang-tidy: findings in {len(failed)} of {len(sources)} sources: {" ".join(failed)}')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
