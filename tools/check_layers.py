#!/usr/bin/env python3
"""Checks that every quoted include of the tracked sources runs downwards.

Layers, lowest first: platform/, model/, then the agent (Qos/<Subsystem>/)
and the host (host/), which never include each other. Inside Qos/ a folder
includes another only where the table OWNS below allows it, and every edge
of the table is one some include takes; every folder may use the shared
machinery of Qos/Sm/, which itself includes no other Qos folder. tests/ and bench/ may include anything. A generated header counts as
the layer its path names ("model/QosEntities.h" is model/); an include that
names no layer from the project root fails.

Headers stay light: outside the host, tests and benchmarks nothing includes
an umbrella header (model/QosEntities.h, platform/PlatformEntities.h and
their Impl halves, which bring every schema and the JSON library) but the
per-schema headers; and the agent's units (Qos/) include neither the JSON
library nor a header of platform/ or model/ that brings it. The JSON library
belongs to the host, the reflection and the JSON forms of the value types
(platform/, model/), generated sources and tests. Today's offenders stand in
tools/layering-allowlist.txt, one include per line; an entry that no longer
offends fails too, so that the list only shrinks.

Headers are named after their main class: a header of platform/, model/,
Qos/ or host/ that defines a type at namespace scope is named after one of
the types it defines (tools/header_classes.py says how a header is read). A
header that holds a family of small types named for their concept (Enums,
Ranges, Types) stands in tools/naming-allowlist.txt, and so do today's
offenders of folders that are renamed later; a line that no longer offends
fails as well.

Usage: check_layers.py [ROOT]. Prints one line per fault ("file:line: ...")
and exits 1 when there is any, 0 otherwise.
"""

import os
import re
import subprocess
import sys

import header_classes

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.ipp', '.inc')
# C++ sources, and the schemas whose include lines go into generated code.
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SCHEMA_INCLUDE = re.compile(r'^\s*(?:json_)?include\s+"([^"]+)"')
ANGLE_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>')
# The umbrella header a schema library's generation writes at its prefix.
UMBRELLA = re.compile(r'^(?:model|platform)/\w+Entities(?:Impl)?\.h$')
JSON_LIBRARY = 'nlohmann/'
# Where umbrella headers may be included; the JSON rule binds the agent only.
LIGHT_EXEMPT = {'host', 'tests', 'bench'}
ALLOWLIST = os.path.join('tools', 'layering-allowlist.txt')
NAMING_ALLOWLIST = os.path.join('tools', 'naming-allowlist.txt')
# Where headers are named after their main class.
NAMED_LAYERS = {'platform', 'model', 'Qos', 'host'}
# Where unused edges of the table are reported.
CHECKER = os.path.join('tools', 'check_layers.py')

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
# the reason the edge exists. An edge that no include uses fails, so that the
# table stays the map of what the folders do.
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
        'Qos/Config': 'children reach their owner through its narrow interface and trace on '
                      'its facility',
    },
    'Qos/ClassMap': {
        'Qos/Counters': 'service policies clear through the counter poller\'s interface',
    },
    'Qos/PolicyMap': {
        'Qos/ClassMap': 'policy-map machines call service-policy machines',
        'Qos/Counters': 'a commit clears through the counter poller\'s interface',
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


def edge_line(source, target):
    """The line of this script's table that allows `source` -> `target`."""
    with open(__file__, encoding='utf-8') as f:
        lines = f.read().splitlines()
    start = next(i for i, t in enumerate(lines) if t.startswith('OWNS = {'))
    row = next(i for i in range(start, len(lines)) if lines[i].strip().startswith(f"'{source}': {{"))
    return next(i for i in range(row, len(lines)) if lines[i].strip().startswith(f"'{target}':")) + 1


def unused_edges(used):
    """Edges of the table that no include of `used` ((source, target)
    folder pairs) takes, as (file, line, why)."""
    found = []
    for source, targets in OWNS.items():
        for target in targets:
            if target != '*' and (source, target) not in used:
                found.append((CHECKER, edge_line(source, target),
                              f'{source}/ may include {target}/, but no include does; '
                              'take the edge out of the table'))
    return found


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


def angle_includes(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        for number, text in enumerate(f, 1):
            m = ANGLE_INCLUDE.match(text)
            if m:
                yield number, m.group(1)


def json_bearing(root, files):
    """The tracked headers of platform/ and model/ that bring the JSON
    library: they include it, an umbrella header or another such header."""
    headers = [f for f in files if f.endswith(('.h', '.hpp')) and f.split('/')[0] in
               ('platform', 'model') and os.path.isfile(os.path.join(root, f))]
    direct = {}
    bearing = set()
    for h in headers:
        full = os.path.join(root, h)
        if any(t.startswith(JSON_LIBRARY) for _, t in angle_includes(full)):
            bearing.add(h)
        direct[h] = {t for _, t in includes(full)}
    changed = True
    while changed:
        changed = False
        for h, targets in direct.items():
            if h not in bearing and any(t in bearing or UMBRELLA.match(t) for t in targets):
                bearing.add(h)
                changed = True
    return bearing


def read_list(root, name, fields):
    """The first `fields` words of each line of the list -> its line
    number (one word as itself, several as a tuple); comments after '#'."""
    allowed = {}
    path = os.path.join(root, name)
    if not os.path.isfile(path):
        return allowed
    with open(path, encoding='utf-8') as f:
        for number, text in enumerate(f, 1):
            words = text.split('#', 1)[0].split()
            if words:
                allowed[words[0] if fields == 1 else tuple(words[:fields])] = number
    return allowed


def read_allowlist(root):
    """(file, include) -> the line of the allow-list that names it."""
    return read_list(root, ALLOWLIST, 2)


def read_naming_allowlist(root):
    """header -> the line of the naming allow-list that names it."""
    return read_list(root, NAMING_ALLOWLIST, 1)


def naming_faults(root, files):
    """Headers named otherwise than their main class, as (file, line, why);
    allow-list lines that name no such header, as (list, line, why)."""
    allowed = read_naming_allowlist(root)
    found = []
    for rel in files:
        if not rel.endswith(('.h', '.hpp')) or rel.split('/')[0] not in NAMED_LAYERS:
            continue
        full = os.path.join(root, rel)
        if not os.path.isfile(full):
            continue
        with open(full, encoding='utf-8', errors='replace') as f:
            text = f.read()
        name = os.path.splitext(os.path.basename(rel))[0]
        first = header_classes.misnamed(text, name)
        if first is None:
            continue
        if allowed.pop(rel, None) is None:
            found.append((rel, first[1],
                          f'named otherwise than its main class: defines {first[0]} and no {name}; '
                          'rename the file after its class, or list a family of small types '
                          f'named for their concept in {NAMING_ALLOWLIST}'))
    for rel, number in sorted(allowed.items(), key=lambda e: e[1]):
        found.append((NAMING_ALLOWLIST, number,
                      f'{rel} is named after its main class or is gone; '
                      'take the line out of the list'))
    return found


def weight_faults(root, files):
    """Umbrella and JSON includes where headers must stay light, as
    (file, line, include, why)."""
    found = []
    bearing = json_bearing(root, files)
    for rel in files:
        if not rel.endswith(SOURCE_SUFFIXES):
            continue
        source = layer_of(rel)
        if source is None or source.split('/')[0] in LIGHT_EXEMPT:
            continue
        full = os.path.join(root, rel)
        if not os.path.isfile(full):
            continue
        agent = source.split('/')[0] == 'Qos'
        for number, target in includes(full):
            if UMBRELLA.match(target):
                found.append((rel, number, target,
                              'an umbrella header; include the per-schema headers'))
            elif agent and target in bearing:
                found.append((rel, number, target, 'brings the JSON library into the agent'))
        if agent:
            for number, target in angle_includes(full):
                if target.startswith(JSON_LIBRARY):
                    found.append((rel, number, target, 'the JSON library in the agent'))
    return found


def check(root):
    faults = []
    files = tracked_files(root)
    allowed = read_allowlist(root)
    for rel, number, target, why in weight_faults(root, files):
        if allowed.pop((rel, target), None) is None:
            faults.append((rel, number, f'"{target}": {why}'))
    used = set()
    for rel in files:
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
                faults.append((rel, number, f'"{target}": {why}'))
            else:
                used.add((source, layer_of(target)))
    faults += unused_edges(used)
    faults += naming_faults(root, files)
    out = [f'{rel}:{number}: {text}' for rel, number, text in sorted(faults)]
    for (rel, target), number in sorted(allowed.items(), key=lambda e: e[1]):
        out.append(f'{ALLOWLIST}:{number}: "{target}": {rel} no longer includes it; '
                   'take the line out of the list')
    return out


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    faults = check(os.path.abspath(root))
    for f in faults:
        print(f)
    if faults:
        print(f'{len(faults)} fault(s) against the layering', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
