"""The types a C++ header defines at namespace scope, and whether it is
named after its main class.

A light reader, not a parser: comments, string and character literals and
preprocessor lines are dropped, then braces are followed. A class, struct,
union or enumeration counts where it is defined (its body follows) directly
in the global scope, a named namespace or an extern "C" block, outside a
namespace named detail and outside an anonymous namespace. Forward declarations, nested
classes, specializations (a name followed by template arguments) and
out-of-line definitions of nested classes (A::B) do not count.

A header's main class is the type it is named after when it defines one: a
small type that a class holds by value has to stand before it (RootInputs
before Root), so the order of definitions says nothing. A header none of
whose types carries its name is named otherwise than what it holds.
"""

import re

TOKEN = re.compile(r'::|[A-Za-z_]\w*|\[\[|\]\]|\S')
CLASS_KEYS = {'class', 'struct', 'union'}
DETAIL = {'detail'}
LITERAL = 'LITERAL_'  # what a string or character literal reads as
# Between the class key and the name: attributes and visibility macros.
MACRO = re.compile(r'^[A-Z][A-Z0-9_]*$')


def strip(text):
    """The text without comments, literals and preprocessor lines; newlines
    are kept so that token positions still give line numbers."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == '#':
            # A directive, with its continuation lines.
            while i < n and text[i] != '\n':
                if text[i] == '\\' and i + 1 < n and text[i + 1] == '\n':
                    out.append('\n')
                    i += 2
                    continue
                i += 1
            continue
        if c == '/' and text.startswith('//', i):
            while i < n and text[i] != '\n':
                i += 1
            continue
        if c == '/' and text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append('\n' * text.count('\n', i, end))
            i = end
            continue
        if c == 'R' and text.startswith('R"', i):
            m = re.compile(r'R"([^(\s]*)\(').match(text, i)
            if m:
                end = text.find(')' + m.group(1) + '"', m.end())
                end = n if end < 0 else end + len(m.group(1)) + 2
                out.append(' LITERAL_ ' + '\n' * text.count('\n', i, end))
                i = end
                continue
        if c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(' LITERAL_ ')
            i = j + 1
            continue
        out.append(c)
        if c == '\n':
            line_start = True
        elif not c.isspace():
            line_start = False
        i += 1
    return ''.join(out)


def tokens(text):
    """(token, line) pairs of stripped text."""
    line = 1
    pos = 0
    for m in TOKEN.finditer(text):
        line += text.count('\n', pos, m.start())
        pos = m.start()
        yield m.group(0), line


def skip_balanced(toks, i, open_, close):
    """The index after the bracket that closes toks[i] (an opening one)."""
    depth = 0
    while i < len(toks):
        t = toks[i][0]
        if t == open_:
            depth += 1
        elif t == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def class_head(toks, i):
    """For a class key at toks[i]: (name, line, index of its body's brace)
    when a definition of a plain class starts there, else None."""
    j = i + 1
    name = None
    while j < len(toks):
        t = toks[j][0]
        if t == '[[':
            j = skip_balanced(toks, j, '[[', ']]')
        elif t == 'alignas' and j + 1 < len(toks) and toks[j + 1][0] == '(':
            j = skip_balanced(toks, j + 1, '(', ')')
        elif MACRO.match(t) and j + 1 < len(toks) and re.match(r'[A-Za-z_]', toks[j + 1][0]) \
                and toks[j + 1][0] not in ('final', '{'):
            j += 1
        else:
            break
    if j >= len(toks) or not re.match(r'[A-Za-z_]\w*$', toks[j][0]):
        return None
    name, line = toks[j]
    j += 1
    if j < len(toks) and toks[j][0] == 'final':
        j += 1
    if j >= len(toks):
        return None
    t = toks[j][0]
    if t == '{':
        return name, line, j
    if t != ':':
        return None  # a declaration, a specialization (<), A::B, a variable
    # Bases up to the body; a ';' or '(' first means it was no definition.
    depth = 0
    while j < len(toks):
        t = toks[j][0]
        if t == '<':
            depth += 1
        elif t == '>':
            depth -= 1
        elif depth <= 0 and t in (';', '(', ')', '='):
            return None
        elif depth <= 0 and t == '{':
            return name, line, j
        j += 1
    return None


def namespace_types(text):
    """([(name, line)] of the classes, structs, unions and enumerations the
    header defines at namespace scope, outside detail and anonymous
    namespaces, in the order they appear; [(name, line)] of its aliases
    and concepts (`using Name = ...`, `concept Name = ...`) there)."""
    toks = list(tokens(strip(text)))
    found = []
    aliases = []
    # One entry per open brace: 'ns' (a named namespace or extern block),
    # 'hidden' (detail or anonymous namespace) or 'other'.
    scopes = []
    i = 0
    while i < len(toks):
        t = toks[i][0]
        at_namespace = all(s == 'ns' for s in scopes)
        if t == 'namespace':
            j = i + 1
            names = []
            while j < len(toks) and toks[j][0] not in ('{', ';', '='):
                if toks[j][0] != '::':
                    names.append(toks[j][0])
                j += 1
            if j < len(toks) and toks[j][0] == '{':
                hidden = not names or any(n in DETAIL for n in names)
                scopes.append('hidden' if hidden else 'ns')
                i = j + 1
                continue
            i = j + 1
            continue
        if t == 'extern' and i + 2 < len(toks) and toks[i + 1][0] == LITERAL \
                and toks[i + 2][0] == '{':
            scopes.append('ns')
            i += 3
            continue
        if t == 'template' and i + 1 < len(toks) and toks[i + 1][0] == '<':
            i = skip_balanced(toks, i + 1, '<', '>')
            continue
        if t in ('using', 'concept') and at_namespace and i + 2 < len(toks) \
                and toks[i + 2][0] == '=':
            aliases.append((toks[i + 1][0], toks[i + 1][1]))
            i += 3
            continue
        if t == 'enum' and i + 1 < len(toks) and toks[i + 1][0] in ('class', 'struct'):
            i += 1  # the key names a scoped enumeration, read as a type below
        if t in CLASS_KEYS or t == 'enum':
            head = class_head(toks, i)
            if head:
                name, line, body = head
                if at_namespace:
                    found.append((name, line))
                scopes.append('other')
                i = body + 1
                continue
        if t == '{':
            scopes.append('other')
        elif t == '}':
            if scopes:
                scopes.pop()
        i += 1
    return found, aliases


def misnamed(text, name):
    """None when a header called `name` (its file name without extension) is
    named after its main class; else (first type, line) to name in the fault.

    The main class is the type of the header's own name when it defines one
    (an alias or a concept of that name counts: `using String = ...`), else the first type
    it defines. A header that defines no type (functions, macros, aliases
    only) names nothing and passes."""
    types, aliases = namespace_types(text)
    if not types or any(n == name for n, _ in types + aliases):
        return None
    return types[0]
