#!/usr/bin/env python3
"""Writes the sample lesson's reading text and answer keys from one annotated text.

Outputs, in lessons/sample/:
  tt.dll              the title, then one word per line, "#" lines between paragraphs
  flag1.dll..flag5.dll the answer keys: category name, then "1"/"0" for labels 0..WordCount
  README.md           only the part between the two "marked words" comment lines

Keeping text and keys in one place means a changed word can never shift the keys
onto the wrong labels. Run it after editing TEXT below; `--check` only compares
and exits 1 when a file is out of date.

Annotation: every word of TEXT is one label; "word|TAGS" marks it for the
categories in TAGS (letters of CATEGORIES). The marking rules are written in the
lesson README; keep the tags to them.
"""

import argparse
import pathlib
import sys

LESSON_DIR = pathlib.Path(__file__).resolve().parent.parent.parent / "lessons" / "sample"

# Key file number, tag letter, name as the grammar hunt shows it (the key's header).
CATEGORIES = [
    (1, "I", "инфинитив"),
    (2, "G", "герундий"),
    (3, "P", "причастие"),
    (4, "A", "действительный залог"),
    (5, "S", "страдательный залог"),
]

TITLE = "The Iron Lady of Paris"

# I infinitive, G gerund, P participle, A active voice, S passive voice.
TEXT = """
#
In 1886 the French government decided|A to|I hold|I a competition for the main
monument of the World's Fair of 1889. The fair was|S organised|S to|I mark|I the
hundredth anniversary of the French Revolution. More than a hundred projects
were|S submitted,|S and the one prepared|P by the company of Gustave Eiffel was|S
chosen.|S Two years earlier, the first sketch of the tower had|S been|S drawn|S by
two of his engineers, Maurice Koechlin and Emile Nouguier. In the same year, the
architect Stephen Sauvestre had|A made|A the design more elegant by adding|G large
arches at the base. Eiffel wanted|A to|I prove|I that iron had|A a beauty of its
own.
#
Building|G the tower took|A only two years, two months and five days. Before
starting|G work on the site, Eiffel's engineers made|A thousands of exact
drawings. All 18,038 iron parts were|S produced|S at his factory near Paris,
where the holes for the rivets were|S drilled|S in advance and small parts were|S
joined|S into pieces up to five metres long. The finished|P pieces were|S
brought|S to the Champ de Mars on carts pulled|P by horses.
#
The four legs were|S built|S on strong foundations of stone and concrete.
Working|P high above the ground, up to three hundred workers joined|A the pieces
with rivets. Each rivet was|S heated|S in a small furnace before it was|S
hammered|S into place. In all, the tower has|A two and a half million rivets.
Special cranes, moving|P up along the rails laid|P for the future lifts,
raised|A the heavy pieces, and the growing|P tower climbed|A higher every week.
To|I connect|I the four legs at the first platform, the engineers used|A
hydraulic jacks and boxes filled|P with sand. By removing|G sand from the boxes
and adjusting|G the jacks, they moved|A each leg a few millimetres at a time
until all four met|A exactly.
#
Not everyone liked|A the project. In 1887 famous artists and writers
published|A a letter calling|P the tower "useless and monstrous". They feared|A
for the beauty of Paris. Instead of stopping|G the work, Eiffel defended|A his
tower in a newspaper interview.
#
In May 1889 the tower was|S opened|S to the public. It was|A 300 metres tall and
remained|A the tallest structure in the world until 1930. At first it was|S
allowed|S to|I stand|I for only twenty years, but it was|S saved|S because
scientists found|A it useful for radio experiments. Today the tower is|S
repainted|S every seven years, and millions of tourists come|A to Paris to|I
enjoy|I the view from the top.
"""

README_BEGIN = "<!-- marked words: written by scripts/lesson/make-sample-lesson.py -->"
README_END = "<!-- end of marked words -->"


def parse():
    """Returns the lines of tt.dll and, per tag letter, the set of marked labels."""
    lines = [TITLE]
    marks = {tag: set() for _, tag, _ in CATEGORIES}
    known = set(marks)
    for token in TEXT.split():
        word, _, tags = token.partition("|")
        if not word:
            sys.exit(f"empty word in token {token!r}")
        if word == "#" and tags:
            sys.exit("a paragraph line cannot be marked")
        for tag in tags:
            if tag not in known:
                sys.exit(f"unknown tag {tag!r} in {token!r}")
        lines.append(word)
        # Line k of tt.dll is label k, so the label is the line count so far.
        for tag in tags:
            marks[tag].add(len(lines))
    if len(lines) > 1000:
        sys.exit("tt.dll may hold at most 1000 lines")
    return lines, marks


def crlf_cp1251(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp1251")


def outputs():
    lines, marks = parse()
    word_count = len(lines)
    files = {"tt.dll": crlf_cp1251(lines)}
    sections = []
    for number, tag, name in CATEGORIES:
        entries = ["1" if label in marks[tag] else "0" for label in range(word_count + 1)]
        files[f"flag{number}.dll"] = crlf_cp1251([name] + entries)
        labels = sorted(marks[tag])
        section = [f"### flag{number}.dll: {name} ({len(labels)} labels)", ""]
        section += [f"- {label}: {lines[label - 1]}" for label in labels]
        sections.append("\n".join(section))
    words = sum(1 for line in lines[1:] if line != "#")
    summary = (f"tt.dll has {word_count} lines (WordCount = {word_count}): the title, "
               f"{words} words and {word_count - 1 - words} \"#\" lines.")
    generated = "\n\n".join([summary] + sections)
    return files, generated


def readme_with(generated, readme):
    begin = readme.find(README_BEGIN)
    end = readme.find(README_END)
    if begin < 0 or end < begin:
        sys.exit(f"README.md lacks the lines {README_BEGIN!r} and {README_END!r}")
    return readme[:begin + len(README_BEGIN)] + "\n\n" + generated + "\n\n" + readme[end:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare only; exit 1 when a file is out of date")
    args = parser.parse_args()

    files, generated = outputs()
    readme_path = LESSON_DIR / "README.md"
    readme = readme_path.read_text(encoding="utf-8")
    files["README.md"] = readme_with(generated, readme).encode("utf-8")

    stale = []
    for name, data in files.items():
        path = LESSON_DIR / name
        if path.exists() and path.read_bytes() == data:
            continue
        stale.append(name)
        if not args.check:
            path.write_bytes(data)
    if args.check:
        for name in stale:
            print(f"out of date: {name}")
        return 1 if stale else 0
    for name in stale:
        print(f"wrote {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
