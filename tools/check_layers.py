#!/usr/bin/env python3
"""Checks that every quoted include of the tracked sources runs downwards.

Layers, lowest first: platform/, model/, then the agent (Qos/<Subsystem>/)
and the host (host/), which never include each other. Inside Qos/ a folder
includes another only where the table OWNS below allows it; every folder may
use the shared machinery of Qos/Sm/, which itself includes no other Qos
folder. tests/ and bench/ may include anything. A generated header counts as
the layer its path names ("model/QosEntities.h" is model/); an include that
names no layer from the project root fails.

Usage: check_layers.py [ROOT]. Prints one line per fault ("file:line: ...")
and exits 1 when there is any, 0 otherwise.
"""

import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.ipp', '.inc')
# C++ sources, and the schemas whose include lines go into generated code.
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SCHEMA_INCLUDE = re.compile(r'^\s*(?:json_)?include\s+"([^"]+)"')

# What each layer may include, and why it may include nothing else.
BELOW = {
    'platform': ({'platform'}, 'the platform knows nothing of QoS, the agent or the host'),
    'model': ({'platform', 'model'}, 'the model is read by the agent and the host, and reads neither'),
    'Qos': ({'platform', 'model', 'Qos'}, 'the agent runs on the platform; the host is only a stand-in'),
    'host': ({'platform', 'model', 'host'}, 'the host loads the agent as a plug-in, never includes it'),
}
FREE = {'tests', 'bench'}

SHARED = 'Qos/Sm'
# Qos folder -> folders it may include besides its own and Qos/Sm, each with
# the reason the edge exists.
OWNS = {
    'Qos/Agent': {'*': 'the root owns the top-level machines'},
    'Qos/Config': {
        'Qos/Config/children': 'it owns its child machines',
        'Qos/GlobalSync': 'it owns the QoS ACL flag sync',
        'Qos/ClassMap': 'it owns the class-map and service-policy machines',
        'Qos/PolicyMap': 'it owns the policy-map machines',
        'Qos/Policing': 'it owns the policing machines',
    },
    'Qos/Config/children': {
        'Qos/Config': "today's children call their owner; allowed for now",
    },
    'Qos/PolicyMap': {
        'Qos/ClassMap': 'policy-map machines call service-policy machines',
    },
}


def layer_of(path):
    """The layer a root-relative path names: 'platform', 'model', 'host',
    'tests', 'bench', 'Qos/<Folder>' (Qos/Config/children on its own), or
    None when its first segment is no layer."""
    parts = path.split('/')
    top = parts[0]
    if top == 'Qos':
        if len(parts) < 3:
            return 'Qos'
        if parts[1] == 'Config' and parts[2] == 'children' and len(parts) > 3:
            return 'Qos/Config/children'
        return 'Qos/' + parts[1]
    if top in BELOW or top in FREE:
        return top
    return None


def fault(source, target):
    """Why a file of layer `source` may not include one of layer `target`;
    None when it may."""
    if source in FREE:
        return None
    if target is None:
        return 'does not name its layer from the project root'
    if target in FREE:
        return f'{source}/ includes {target}/, which only tests and benchmarks use'
    src_top, dst_top = source.split('/')[0], target.split('/')[0]
    allowed, reason = BELOW[src_top]
    if dst_top not in allowed:
        return f'{src_top}/ may not include {dst_top}/: {reason}'
    if src_top != 'Qos' or dst_top != 'Qos' or source == target:
        return None
    if source == SHARED:
        return f'{SHARED}/ is shared machinery and includes no other Qos folder'
    if target == SHARED:
        return None
    owned = OWNS.get(source, {})
    if '*' in owned or target in owned:
        return None
    return f'{source}/ may not include {target}/ (no ownership edge in the table)'


def tracked_files(root):
    if os.path.exists(os.path.join(root, '.git')):
        out = subprocess.run(['git', '-C', root, 'ls-files'], capture_output=True, text=True,
                             check=True).stdout
        return sorted(out.splitlines())
    found = []
    for d, dirs, files in os.walk(root):
        dirs[:] = sorted(x for x in dirs if not x.startswith('.') and not x.startswith('build'))
        rel = os.path.relpath(d, root)
        found += [f if rel == '.' else f'{rel}/{f}' for f in sorted(files)]
    return found


def includes(path):
    pattern = SCHEMA_INCLUDE if path.endswith('.schema') else INCLUDE
    with open(path, encoding='utf-8', errors='replace') as f:
        for number, text in enumerate(f, 1):
            m = pattern.match(text)
            if m:
                yield number, m.group(1)


def check(root):
    faults = []
    for rel in tracked_files(root):
        if not rel.endswith(SOURCE_SUFFIXES + ('.schema',)):
            continue
        source = layer_of(rel)
        if source is None or source in FREE:
            continue
        full = os.path.join(root, rel)
        if not os.path.isfile(full):
            continue
        for number, target in includes(full):
            why = fault(source, layer_of(target))
            if why:
                faults.append(f'{rel}:{number}: "{target}": {why}')
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    faults = check(os.path.abspath(root))
    for f in faults:
        print(f)
    if faults:
        print(f'{len(faults)} include(s) against the layering', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
