#!/usr/bin/env python3
"""Simulated capture daemon for development bundles and tests.

Honours the capture daemon's command line, its output shapes and its data
files over a sandbox WoW install tree. Scenario knobs are described in
README.md beside this file.
"""
import os
import sys

# The bundle's resource folder may be read-only: never write bytecode there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))

from qzsim.cli import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
