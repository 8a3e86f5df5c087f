// Writes the page's font assets into static/fonts/ from the two open font
// packages: one WOFF2 file per subset (variable, so one file serves every
// weight), named after its content so a changed font gets a new name, the
// face declarations in fonts.css, and the licence beside them. Nothing is
// fetched: the files come from node_modules.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ui = join(dirname(fileURLToPath(import.meta.url)), '..');
const defaultOut = join(ui, 'static', 'fonts');
const packages = join(ui, 'node_modules', '@fontsource-variable');

export const RANGES = {
  'cyrillic-ext': 'U+0460-052F, U+1C80-1C8A, U+20B4, U+2DE0-2DFF, U+A640-A69F, U+FE2E-FE2F',
  cyrillic: 'U+0301, U+0400-045F, U+0490-0491, U+04B0-04B1, U+2116',
  vietnamese:
    'U+0102-0103, U+0110-0111, U+0128-0129, U+0168-0169, U+01A0-01A1, U+01AF-01B0, U+0300-0301, U+0303-0304, U+0308-0309, U+0323, U+0329, U+1EA0-1EF9, U+20AB',
  'latin-ext':
    'U+0100-02BA, U+02BD-02C5, U+02C7-02CC, U+02CE-02D7, U+02DD-02FF, U+0304, U+0308, U+0329, U+1D00-1DBF, U+1E00-1E9F, U+1EF2-1EFF, U+2020, U+20A0-20AB, U+20AD-20C0, U+2113, U+2C60-2C7F, U+A720-A7FF',
  latin:
    'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD'
};

// family, package, style, weights, subsets (in the order the faces are declared)
const FACES = [
  ['Hanken Grotesk', 'hanken-grotesk', 'normal', [300, 400, 500, 600, 700],
    ['cyrillic-ext', 'vietnamese', 'latin-ext', 'latin']],
  ['Cormorant Garamond', 'cormorant-garamond', 'normal', [500, 600, 700],
    ['cyrillic-ext', 'cyrillic', 'vietnamese', 'latin-ext', 'latin']],
  ['Cormorant Garamond', 'cormorant-garamond', 'italic', [500],
    ['cyrillic-ext', 'cyrillic', 'vietnamese', 'latin-ext', 'latin']]
];

function copyFont(files, family, pkg, subset, style) {
  const bytes = readFileSync(join(packages, pkg, 'files', `${pkg}-${subset}-wght-${style}.woff2`));
  const digits = createHash('sha256').update(bytes).digest('hex').slice(0, 8);
  const name = `${family.toLowerCase().replaceAll(' ', '')}-${digits}.woff2`;
  files.set(name, bytes);
  return name;
}

// Files are rewritten only when their content changes, so a build that
// changed nothing here leaves every file (and its time) as it was; files that
// are no longer made are removed.
function writeAll(out, files) {
  mkdirSync(out, { recursive: true });
  for (const old of readdirSync(out)) if (!files.has(old)) rmSync(join(out, old), { recursive: true, force: true });
  for (const [name, content] of files) {
    const path = join(out, name);
    const bytes = Buffer.from(content);
    if (existsSync(path) && readFileSync(path).equals(bytes)) continue;
    writeFileSync(path, bytes);
  }
}

export function build(out = defaultOut) {
  const files = new Map();
  const blocks = [];
  for (const [family, pkg, style, weights, subsets] of FACES) {
    for (const subset of subsets) {
      const file = copyFont(files, family, pkg, subset, style);
      for (const weight of weights) {
        blocks.push(
          `/* ${pkg}-${subset}-${style}-${weight} */\n` +
            `@font-face {\n  font-family: '${family}';\n  font-style: ${style};\n` +
            `  font-display: swap;\n  font-weight: ${weight};\n` +
            `  src: url(/fonts/${file}) format('woff2');\n  unicode-range: ${RANGES[subset]};\n}\n`
        );
      }
    }
  }
  files.set('fonts.css', blocks.join('\n'));
  const licence = ['hanken-grotesk', 'cormorant-garamond']
    .map((pkg) => readFileSync(join(packages, pkg, 'LICENSE'), 'utf8').trimEnd())
    .join('\n\n\n');
  files.set('OFL.txt', licence + '\n');
  files.set(
    'README.md',
    '# Fonts\n\n' +
      'Hanken Grotesk (the text face) and Cormorant Garamond (the display face), both\n' +
      'licensed under the SIL Open Font License, Version 1.1; the licence text with\n' +
      "each family's copyright notice is in OFL.txt. The files are the variable\n" +
      'subsets of each family, one file per subset serving every weight.\n'
  );
  writeAll(out, files);
  return blocks.length;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  console.log(`fonts: ${build()} faces written to static/fonts`);
}
