"""Entity schemas: parsing, name resolution, levels and attribute ids.

The syntax and its meaning are described in tools/SCHEMA.md. Everything here
works on plain data; tools/gen_entities.py turns the result into C++.
"""

import re
from dataclasses import dataclass, field
from typing import Optional

KINDS = ('value', 'counter', 'optional', 'table', 'ordered', 'hashed', 'set',
         'entities', 'entity', 'ref')
WITH_DEFAULT = ('value', 'counter', 'table')
KEYED = ('table', 'ordered', 'hashed', 'entities')
NESTED = ('entities', 'entity')

IDENT = r'[A-Za-z_][A-Za-z0-9_]*'
QNAME = rf'{IDENT}(?:::{IDENT})*'
PIN_RE = re.compile(r'@\s*(0[xX][0-9A-Fa-f]+|[0-9]+)\s*$')

CPP_KEYWORDS = set('''alignas alignof and and_eq asm auto bitand bitor bool break case
catch char class compl concept const consteval constexpr constinit const_cast
continue co_await co_return co_yield decltype default delete do double
dynamic_cast else enum explicit export extern false float for friend goto if
inline int long mutable namespace new noexcept not not_eq nullptr operator or
or_eq private protected public register reinterpret_cast requires return short
signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while xor xor_eq'''.split())

# Names the generated classes use themselves: members of Kiv::Entity and
# Pelko::Node, and the locals of the generated functions.
RESERVED = set('''Attr typeInfo typeInfoStatic publish publisher parent parentIs
parentAttrName ref unref references notificationActive zombie kivDoZombieReactors
typeData lastUserGone onZeroReferences entityName existing created differing
subtreeWrites countsWritesIs kivWriteCounted kivForEachNested'''.split())


class SchemaError(Exception):
    """A schema the generator refuses; the text names the place."""


@dataclass
class Arg:
    """A creation argument. Entity arguments are held as Pelko::Ptr."""
    name: str
    type: str            # as written
    cpp: str             # the C++ type of the parameter and the member
    target: Optional[str] = None   # the entity type of a Ptr argument
    pin: Optional[int] = None
    id: int = 0
    where: str = ''

    @property
    def is_ptr(self):
        return self.target is not None


@dataclass
class Attr:
    kind: str
    name: str
    type: str                     # value, key (set) or entity type
    key: str = ''                 # key or index type, '' when none
    default: Optional[str] = None
    coll: str = ''                # 'ordered' or 'hashed' for entities
    pin: Optional[int] = None
    id: int = 0
    target_const: bool = False    # ref to `T const`
    where: str = ''


@dataclass
class Indexed:
    """Attributes of one type that differ only by an enumerator: one
    collection per value of the index (`indexed x[E]: a=x, b=xOther`)."""
    name: str
    index: str                    # the enumeration
    members: list                 # (enumerator, attribute name), in order
    where: str = ''
    attrs: list = field(default_factory=list)   # the members' Attr, once resolved


@dataclass
class EntityType:
    name: str
    base: str
    lib: str
    where: str
    source: str = ''              # the schema file that declares it
    schema: Optional['Schema'] = field(default=None, compare=False, repr=False)
    args: list = field(default_factory=list)    # own creation arguments
    attrs: list = field(default_factory=list)
    level: int = 0
    builtin: bool = False
    counts_writes: bool = False   # counts every write of itself and below it
    indexed: list = field(default_factory=list)   # Indexed families of own attributes

    @property
    def namespace(self):
        return self.name.rpartition('::')[0]

    @property
    def short(self):
        return self.name.rpartition('::')[2]


@dataclass
class Schema:
    path: str
    lib: str
    includes: list = field(default_factory=list)
    json_includes: list = field(default_factory=list)   # for the generated source only
    header: str = ''              # how the schema's generated header is included
    uses: list = field(default_factory=list)
    types: list = field(default_factory=list)


def builtin_types():
    """The platform's own entity classes that schema types can build on."""
    return {
        # A type right on the node: its own attributes are at level 1. In C++
        # it still derives from Kiv::Entity, which supplies the publisher.
        'Pelko::Node': EntityType('Pelko::Node', '', 'Kiv', 'platform/Kiv/Entity.h', level=0,
                                  builtin=True),
        'Kiv::Entity': EntityType('Kiv::Entity', '', 'Kiv', 'platform/Kiv/Entity.h', level=1,
                                  builtin=True),
        'Kiv::Dir': EntityType('Kiv::Dir', 'Kiv::Entity', 'Kiv', 'platform/Kiv/Dir.h', level=2,
                               builtin=True),
    }


# ---------------------------------------------------------------------------
# Parsing


def strip_comment(line):
    quote = False
    for i, c in enumerate(line):
        if c == '"':
            quote = not quote
        elif c == '#' and not quote:
            return line[:i]
    return line


def split_top(text, sep):
    """Splits at `sep` outside brackets and quotes."""
    parts, depth, quote, cur = [], 0, False, ''
    for c in text:
        if c == '"':
            quote = not quote
        elif not quote and c in '<([{':
            depth += 1
        elif not quote and c in '>)]}':
            depth -= 1
        if c == sep and depth == 0 and not quote:
            parts.append(cur)
            cur = ''
        else:
            cur += c
    parts.append(cur)
    return parts


def take_pin(text, where):
    m = PIN_RE.search(text)
    if not m:
        if '@' in text and '"' not in text:
            raise SchemaError(f'{where}: a pinned id is written @N (decimal or 0x hex)')
        return text.strip(), None
    return text[:m.start()].strip(), int(m.group(1), 0)


def check_name(name, where):
    if not re.fullmatch(IDENT, name):
        raise SchemaError(f'{where}: "{name}" is not a valid attribute name')
    if name in CPP_KEYWORDS or name in RESERVED:
        raise SchemaError(f'{where}: the name "{name}" is reserved')


def parse_args(text, where):
    args = []
    for part in split_top(text, ','):
        part, pin = take_pin(part, where)
        m = re.fullmatch(rf'\s*({IDENT})\s*:\s*(.+?)\s*', part)
        if not m:
            raise SchemaError(f'{where}: expected "args name: Type, ..."')
        check_name(m.group(1), where)
        args.append(Arg(m.group(1), m.group(2), m.group(2), pin=pin, where=where))
    return args


def parse_attr(kind, rest, where):
    coll = ''
    if kind == 'entities':
        m = re.match(r'(ordered|hashed)\s+(.*)$', rest)
        if not m:
            raise SchemaError(f'{where}: "entities" needs "ordered" or "hashed"')
        coll, rest = m.group(1), m.group(2)
    m = re.match(rf'({IDENT})\s*', rest)
    if not m:
        raise SchemaError(f'{where}: expected an attribute name after "{kind}"')
    name, rest = m.group(1), rest[m.end():]
    check_name(name, where)
    key = ''
    if kind in KEYED:
        parts = re.match(r'\[(.*?)\]\s*:(.*)$', rest)
        if not parts:
            raise SchemaError(f'{where}: {kind} {name} needs a key: {name}[Key]: Type')
        key, rest = parts.group(1).strip(), parts.group(2)
    else:
        if not rest.startswith(':'):
            raise SchemaError(f'{where}: expected "{kind} {name}: Type"')
        rest = rest[1:]
    rest, pin = take_pin(rest, where)
    default = None
    if '=' in rest:
        rest, default = (s.strip() for s in rest.split('=', 1))
        if kind not in WITH_DEFAULT:
            raise SchemaError(f'{where}: a {kind} attribute takes no default')
        if not default:
            raise SchemaError(f'{where}: empty default')
    vtype = rest.strip()
    if not vtype or (kind in KEYED and not key):
        raise SchemaError(f'{where}: {kind} {name} lacks a type')
    const = False
    if kind in ('ref', 'entity', 'entities'):
        m = re.fullmatch(rf'({QNAME})(\s+const)?', vtype)
        if not m:
            raise SchemaError(f'{where}: {kind} {name} needs an entity type name')
        vtype, const = m.group(1), bool(m.group(2))
        if const and kind != 'ref':
            raise SchemaError(f'{where}: nested entities are not const')
    if kind == 'set':
        key = vtype
    return Attr(kind, name, vtype, key, default, coll, pin, target_const=const, where=where)


def parse_indexed(rest, where):
    m = re.fullmatch(rf'({IDENT})\s*\[\s*({QNAME})\s*\]\s*:(.*)', rest)
    if not m:
        raise SchemaError(f'{where}: expected "indexed x[Enum]: value=attr, ..."')
    name, index, body = m.group(1), m.group(2), m.group(3)
    check_name(name, where)
    members = []
    for part in body.split(','):
        pm = re.fullmatch(rf'\s*({IDENT})\s*=\s*({IDENT})\s*', part)
        if not pm:
            raise SchemaError(f'{where}: indexed {name}: expected "value=attr", got "{part.strip()}"')
        members.append((pm.group(1), pm.group(2)))
    if len(members) < 2:
        raise SchemaError(f'{where}: indexed {name} needs two attributes or more')
    for what, col in (('value', 0), ('attribute', 1)):
        seen = [mm[col] for mm in members]
        if len(set(seen)) != len(seen):
            raise SchemaError(f'{where}: indexed {name} names a {what} twice')
    return Indexed(name, index, members, where)


def parse(text, path, lib):
    schema = Schema(path, lib)
    current = None
    for number, raw in enumerate(text.splitlines(), 1):
        where = f'{path}:{number}'
        line = strip_comment(raw).rstrip()
        if not line.strip():
            continue
        indented = line[0] in ' \t'
        line = line.strip()
        word, _, rest = line.partition(' ')
        rest = rest.strip()
        if not indented:
            current = None
            if word in ('include', 'json_include'):
                if not re.fullmatch(r'"[^"]+"|<[^>]+>', rest):
                    raise SchemaError(f'{where}: expected {word} "path"')
                (schema.includes if word == 'include' else schema.json_includes).append(rest)
            elif word == 'uses':
                if not re.fullmatch(IDENT, rest):
                    raise SchemaError(f'{where}: expected "uses Library"')
                schema.uses.append(rest)
            elif word == 'entity':
                m = re.fullmatch(rf'({QNAME})\s*(?::\s*({QNAME}))?', rest)
                if not m:
                    raise SchemaError(f'{where}: expected "entity Namespace::Name : Base"')
                current = EntityType(m.group(1), m.group(2) or 'Kiv::Entity', lib, where, path)
                schema.types.append(current)
            else:
                raise SchemaError(f'{where}: unknown statement "{word}"')
            continue
        if current is None:
            raise SchemaError(f'{where}: an indented line belongs to an entity')
        if word == 'args':
            current.args.extend(parse_args(rest, where))
        elif word == 'counts':
            if rest != 'writes':
                raise SchemaError(f'{where}: expected "counts writes"')
            current.counts_writes = True
        elif word == 'indexed':
            current.indexed.append(parse_indexed(rest, where))
        elif word in KINDS:
            current.attrs.append(parse_attr(word, rest, where))
        else:
            raise SchemaError(f'{where}: unknown attribute kind "{word}"')
    return schema


# ---------------------------------------------------------------------------
# Resolution


class Library:
    """One library's schemas resolved against the types of the libraries it
    uses: bases, levels, creation arguments and attribute ids."""

    def __init__(self, name, schemas, used):
        self.name = name
        self.schemas = schemas
        self.types = {}
        for t in builtin_types().values():
            self.types[t.name] = t
        for s in used:
            self.add(s)
        for s in schemas:
            self.add(s)
        self.used_libs = {s.lib for s in used}
        for s in schemas:
            for u in s.uses:
                if u not in self.used_libs and u != name:
                    raise SchemaError(f'{s.path}: uses {u}, which is not given to the generator'
                                      f' (qos_entities ... USES {u})')
        for t in self.types.values():
            self.level(t, [])
        for t in self.types.values():
            if not t.builtin:
                self.resolve(t)
        self.own = [t for s in schemas for t in s.types]

    def add(self, schema):
        for t in schema.types:
            t.schema = schema
            if t.name in self.types:
                raise SchemaError(f'{t.where}: {t.name} is declared twice'
                                  f' (also at {self.types[t.name].where})')
            self.types[t.name] = t

    def level(self, t, path):
        if t.level or t.builtin:
            return t.level
        if t.name in path:
            raise SchemaError(f'{t.where}: {t.name} derives from itself')
        base = self.types.get(t.base)
        if base is None:
            raise SchemaError(f'{t.where}: {t.name}: unknown base {t.base}')
        t.level = self.level(base, path + [t.name]) + 1
        return t.level

    def all_args(self, t):
        base = self.types.get(t.base) if t.base else None
        return (self.all_args(base) if base else []) + t.args

    def all_attrs(self, t):
        base = self.types.get(t.base) if t.base else None
        return (self.all_attrs(base) if base else []) + t.attrs

    def dir_based(self, t):
        while t and not t.builtin:
            t = self.types.get(t.base)
        return t is not None and t.name == 'Kiv::Dir'

    def resolve(self, t):
        for a in t.args:
            self.resolve_arg(a)
        seen = {}
        for a in self.all_args(self.types[t.base]) if t.base in self.types else []:
            seen[a.name] = a.where
        for a in self.all_attrs(self.types[t.base]) if t.base in self.types else []:
            seen[a.name] = a.where
        for a in t.args + t.attrs:
            if a.name in seen:
                raise SchemaError(f'{a.where}: {t.name}::{a.name} is declared twice'
                                  f' (also at {seen[a.name]})')
            seen[a.name] = a.where
        for a in t.attrs:
            self.check_attr(t, a)
        for g in t.indexed:
            self.check_indexed(t, g, seen)
        assign_ids(t)

    def check_indexed(self, t, g, seen):
        own = {a.name: a for a in t.attrs}
        members = []
        for _, name in g.members:
            if name not in own:
                raise SchemaError(f'{g.where}: {t.name}: indexed {g.name}: {name} is not an'
                                  f' attribute of {t.name}')
            members.append(own[name])
        if g.name in seen and g.name not in own:
            raise SchemaError(f'{g.where}: {t.name}: indexed {g.name} takes the name of'
                              f' {g.name} (at {seen[g.name]})')
        if g.name in own and g.name not in [n for _, n in g.members]:
            raise SchemaError(f'{g.where}: {t.name}: indexed {g.name} takes the name of an'
                              f' attribute outside it')
        first = members[0]
        if first.kind not in ('ordered', 'hashed', 'set', 'entities'):
            raise SchemaError(f'{g.where}: {t.name}: indexed {g.name}: {first.name} is a'
                              f' {first.kind}, not a keyed collection')
        for a in members[1:]:
            if (a.kind, a.coll, norm(a.key), norm(a.type)) != \
               (first.kind, first.coll, norm(first.key), norm(first.type)):
                raise SchemaError(f'{g.where}: {t.name}: indexed {g.name}: {a.name} differs'
                                  f' from {first.name} in kind, key or type')
        g.attrs = members

    def resolve_arg(self, a):
        m = re.fullmatch(rf'Pelko::Ptr<\s*({QNAME})(\s+const)?\s*>', a.type)
        bare = re.fullmatch(rf'({QNAME})(\s+const)?', a.type)
        if m:
            a.target = m.group(1)
        elif bare and bare.group(1) in self.types:
            a.target = bare.group(1)
            a.cpp = f'Pelko::Ptr<{a.type}>'

    def check_attr(self, t, a):
        if a.kind not in NESTED:
            return
        child = self.types.get(a.type)
        if child is None or (child.builtin and child.name != 'Kiv::Dir'):
            raise SchemaError(f'{a.where}: {t.name}::{a.name}: {a.type} is not an entity type'
                              f' of the schemas (nor Kiv::Dir)')
        if a.kind != 'entities' or child.builtin:
            return
        args = self.all_args(child)
        if not args:
            raise SchemaError(f'{a.where}: {t.name}::{a.name}: {child.name} has no creation'
                              f' argument to serve as the key')
        if norm(args[0].cpp) != norm(a.key):
            raise SchemaError(f'{a.where}: {t.name}::{a.name}: the key {a.key} differs from'
                              f' the first creation argument of {child.name}'
                              f' ({args[0].name}: {args[0].type})')


def norm(type_text):
    return re.sub(r'\s+', ' ', type_text).replace('< ', '<').replace(' >', '>').strip()


def assign_ids(t):
    """0x80 * level + 2 + index; a pinned id may skip ahead and the next
    attribute continues after it."""
    low, high = 0x80 * t.level + 2, 0x80 * t.level + 0x7f
    used = {}

    def claim(a, value):
        if not low <= value <= high:
            raise SchemaError(f'{a.where}: {t.name}::{a.name}: id {value} (0x{value:x}) is outside'
                              f' level {t.level} ({low}..{high}) of {t.name}')
        if value in used:
            raise SchemaError(f'{a.where}: {t.name}::{a.name}: id {value} (0x{value:x}) is'
                              f' already used by {t.name}::{used[value]}')
        if value < following:
            raise SchemaError(f'{a.where}: {t.name}::{a.name}: pinned id {value} (0x{value:x})'
                              f' is below the next free id {following} (0x{following:x})')
        used[value] = a.name
        a.id = value

    following = 0
    for a in t.args:
        if a.pin is not None:
            claim(a, a.pin)
    following = low
    for a in t.attrs:
        claim(a, following if a.pin is None else a.pin)
        following = a.id + 1
