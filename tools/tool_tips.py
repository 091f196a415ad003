#!/usr/bin/env python3
"""Prints every tool tip of ForecastCore/ and Vendrimo/ whose text may not go
through plainToolTip.

A tool tip shows a user's text safely only through plainToolTip (escaped, and
wrapped within the screen): anything else is drawn as markup when it looks like
some, and a long line runs off the screen. A text of literals alone is the
program's own and may stand as it is; any other text (a variable, a member, a
call) may hold a user's, so it must be plainToolTip(...) as a whole, or a
choice (?:) between such texts. The places a tool tip is given: setToolTip and
setTabToolTip (their last argument), QToolTip::showText (its second), a
setData or setItemData for Qt::ToolTipRole (the argument before the role), and
any other mention of Qt::ToolTipRole (a model's data(): the next return).
Exit status 1 when there is such a place, so the check can run from a script;
2 when it misjudges its own cases or finds no source to read (a wrong root
would otherwise pass for a clean tree).

    tools/tool_tips.py [root]
"""
import os
import re
import sys

FOLDERS = ("ForecastCore", "Vendrimo")
CALL = re.compile(r"\b(setToolTip|setTabToolTip|showText|setItemData|setData)\s*\(")
ROLE = "Qt::ToolTipRole"
OPEN = {"(": ")", "[": "]", "{": "}"}
LITERAL_CALLS = ("QStringLiteral", "QLatin1String", "QLatin1StringView", "QString", "QLatin1Char", "QChar", "tr")


def without_comments(source):
    """The source with its comments blanked out, literals and line breaks kept."""
    out = []
    i = 0
    n = len(source)
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            end = source.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in source[i:end]))
            i = end
        elif c in "\"'":
            end = literal_end(source, i)
            out.append(source[i:end])
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def literal_end(source, start):
    """The index just past the string or character literal opened at `start`."""
    quote = source[start]
    i = start + 1
    while i < len(source) and source[i] != quote:
        i += 2 if source[i] == "\\" else 1
    return i + 1


def split_top(text, separators):
    """Pieces of `text` between separators outside brackets and literals."""
    pieces, depth, start, i = [], 0, 0, 0
    while i < len(text):
        c = text[i]
        if c in "\"'":
            i = literal_end(text, i)
            continue
        if c in OPEN:
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and c in separators:
            pieces.append((text[start:i], c))
            start = i + 1
        i += 1
    pieces.append((text[start:], None))
    return pieces


def call_arguments(source, open_paren):
    """The arguments of the call whose "(" is at `open_paren`, and the index past its ")"."""
    depth, i = 0, open_paren
    while i < len(source):
        c = source[i]
        if c in "\"'":
            i = literal_end(source, i)
            continue
        if c in OPEN:
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                inner = source[open_paren + 1 : i]
                return [piece.strip() for piece, _ in split_top(inner, ",")], i + 1
        i += 1
    return [], len(source)


def strip_parens(text):
    text = text.strip()
    while text.startswith("(") and call_arguments(text, 0)[1] == len(text):
        text = text[1:-1].strip()
    return text


def is_whole_call(text, name):
    match = re.match(r"(?:::)?" + name + r"\s*\(", text)
    return bool(match) and call_arguments(text, match.end() - 1)[1] == len(text)


def is_literal(text):
    text = strip_parens(text)
    if text in ("", "{}"):
        return True
    if re.fullmatch(r'(?:u8|u|U|L)?"(?:[^"\\]|\\.)*"(?:\s*(?:u8|u|U|L)?"(?:[^"\\]|\\.)*")*(?:_s|_L1)?', text):
        return True
    if re.fullmatch(r"(?:u|U|L)?'(?:[^'\\]|\\.)+'", text):
        return True
    for name in LITERAL_CALLS:
        match = re.match(name + r"\s*[({]", text)
        if match and call_arguments(text, match.end() - 1)[1] == len(text):
            args, _ = call_arguments(text, match.end() - 1)
            return all(is_literal(arg) for arg in args)
    return False


def is_safe_text(text):
    """Whether a tool tip's text is the program's own or passed through plainToolTip."""
    text = strip_parens(text)
    choice = split_top(text, "?")
    if len(choice) > 1:
        branches = split_top(text[len(choice[0][0]) + 1 :], ":")
        # A ?: without a scope operator's second colon splits in two.
        branches = [piece for piece, _ in branches if piece.strip()]
        return len(branches) == 2 and all(is_safe_text(branch) for branch in branches)
    if is_whole_call(text, "plainToolTip"):
        return True
    return all(is_literal(piece) for piece, _ in split_top(text, "+"))


def line_of(source, index):
    return source.count("\n", 0, index) + 1


def offences(source):
    """(line, text) of each tool tip in the source whose text is not safe."""
    code = without_comments(source)
    found = []
    covered = []
    for match in CALL.finditer(code):
        name = match.group(1)
        args, end = call_arguments(code, match.end() - 1)
        if not args:
            continue
        if name in ("setData", "setItemData"):
            roles = [i for i, arg in enumerate(args) if arg.replace(" ", "") == ROLE]
            if not roles or roles[0] == 0:
                continue
            text = args[roles[0] - 1]
        elif name == "showText":
            if len(args) < 2:
                continue
            text = args[1]
        else:
            text = args[-1]
        covered.append((match.start(), end))
        if not is_safe_text(text):
            found.append((line_of(code, match.start()), text))
    for match in re.finditer(re.escape(ROLE), code):
        if any(start <= match.start() < end for start, end in covered):
            continue
        returned = re.compile(r"\breturn\b").search(code, match.end())
        if not returned:
            found.append((line_of(code, match.start()), "(no text)"))
            continue
        text = code[returned.end() : code.find(";", returned.end())]
        if not is_safe_text(text):
            found.append((line_of(code, returned.start()), text.strip()))
    return found


# The checker's own cases, run first, so that a rule that stopped matching
# never passes a tree for want of finding anything in it.
SELF_CASES = [
    ('w->setToolTip(QStringLiteral("Run forecast (Ctrl+Return)"));', True),
    ("w->setToolTip(QString());", True),
    ('w->setToolTip(over ? QStringLiteral("Over") : QStringLiteral("Under"));', True),
    ("w->setToolTip(plainToolTip(person.name()));", True),
    ("w->setToolTip(cut ? plainToolTip(text()) : QString());", True),
    ('QToolTip::showText(pos, QStringLiteral("Blocked"), this);', True),
    ("QToolTip::showText(help->globalPos(), plainToolTip(m_rows[*row].note), this);", True),
    ("item->setData(plainToolTip(name), Qt::ToolTipRole);", True),
    ("case Qt::ToolTipRole:\n        return plainToolTip(m_names[row]);", True),
    ('w->setToolTip(QStringLiteral("a") + u\'b\');', True),
    ("w->setToolTip(name);", False),
    ("w->setToolTip(help + QStringLiteral(\" (Ctrl+1)\"));", False),
    ("QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(m_rows[*row].note), this);", False),
    ("QToolTip::showText(pos, m_note, this, rect);", False),
    ("w->setToolTip(cut ? text() : QString());", False),
    ("w->setToolTip(plainToolTip(a) + b);", False),
    ("item->setToolTip(0, ticket->title());", False),
    ("tabs->setTabToolTip(i, project.name());", False),
    ("model->setData(index, ticket->title(), Qt::ToolTipRole);", False),
    ("if (role == Qt::ToolTipRole)\n        return ticket->title();", False),
    ('// w->setToolTip(name);\nw->setToolTip(QStringLiteral("ok"));', True),
]


def check_self():
    wrong = [case for case, safe in SELF_CASES if (not offences(case)) != safe]
    for case in wrong:
        print(f"tool_tips.py misjudges: {case}")
    return not wrong


def main(argv):
    if not check_self():
        return 2
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    count = 0
    for folder in FOLDERS:
        scanned = 0
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                scanned += 1
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8") as source:
                    for line, text in offences(source.read()):
                        print(f"{os.path.relpath(path, root)}:{line}: a tool tip not through plainToolTip: {text}")
                        count += 1
        if not scanned:
            print(f"tool_tips.py: no source file under {os.path.join(root, folder)}")
            return 2
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
