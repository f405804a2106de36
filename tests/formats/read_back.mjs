// Each format read back by a parser that players and pages use, held to the
// .json of the same song: `node read_back.mjs DIR [--chromium]`, where DIR
// holds STEM.lrc, STEM.words.lrc, STEM.srt, STEM.vtt, STEM.ass and
// STEM.json for each song. Prints one line per song that differs and a
// closing count; exits 1 when any did.
import {spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
// The parsers are the page's development dependencies.
const require = createRequire(join(root, 'web', 'package.json'));
const load = async (name) => import(pathToFileURL(require.resolve(name)).href);
const SrtParser = (await load('srt-parser-2')).default;
const vtt = await load('webvtt-parser');
const WebVTTParser = vtt.WebVTTParser || vtt.default.WebVTTParser;
const vttEntities = require('webvtt-parser/html-entities.json');
const {parse: parseAss} = await load('ass-compiler');
const clrc = await load('clrc');

const dir = process.argv[2];
const withChromium = process.argv.includes('--chromium');

// The look-alikes each format writes in place of its own syntax.
const replaced = (table) => (text) => [...text].map((c) => table[c] ?? c).join('');
const inLrc = replaced({'[': '\u2045', ']': '\u2046', '<': '\u2039', '>': '\u203A', '{': '\u2774', '}': '\u2775',
  '\\': '\u2216'});
const inSrt = replaced({'<': '\u2039', '>': '\u203A', '{': '\u2774', '}': '\u2775', '\\': '\u2216'});
const inAss = replaced({'{': '\u2774', '}': '\u2775', '\\': '\u2216'});
const inVtt = inAss;
const hundredths = (ms) => Math.round(ms / 10) * 10;
const isBlank = (text) => text.trim() === '';
// Parsers drop the blanks around a cue's or a line's text: no words are in them.
const trimmed = (text) => text.trim();

function expectSame(problems, what, got, want) {
  const g = JSON.stringify(got);
  const w = JSON.stringify(want);
  if (g !== w) problems.push(`${what}: ${g.slice(0, 200)} where the .json has ${w.slice(0, 200)}`);
}

function checkLrc(problems, text, lines) {
  const parsed = clrc.parse(text);
  const invalid = parsed.filter((l) => l.type === 'invalid' && l.raw !== '');
  if (invalid.length > 0) problems.push(`lrc: unreadable line ${JSON.stringify(invalid[0].raw)}`);
  expectSame(problems, 'lrc tags', parsed.filter((l) => l.type === 'metadata').map((l) => l.key).filter(
      (k) => !['ti', 'ar', 'length'].includes(k)), []);
  const words = parsed.filter((l) => l.type === 'lyric' && !isBlank(l.content));
  expectSame(problems, 'lrc lines', words.map((l) => [l.startMillisecond, trimmed(l.content)]),
      lines.map((l) => [hundredths(l.start), trimmed(inLrc(l.text))]));
}

function checkEnhanced(problems, text, lines) {
  const parsed = clrc.parseEnhanced(text).filter((l) => l.type === 'enhanced_lyric' && l.words.length > 0);
  const stamps = (l) => l.syllables.filter((s) => !isBlank(s.text)).map((s) => hundredths(s.start));
  expectSame(problems, 'enhanced lrc word stamps', parsed.map((l) => l.words.map((w) => w.startMillisecond)),
      lines.map((l) => [...stamps(l), hundredths(l.end)]));
}

function checkSrt(problems, text, lines) {
  const cues = new SrtParser().fromSrt(text);
  expectSame(problems, 'srt cues', cues.map((c) => [Math.round(c.startSeconds * 1000), Math.round(c.endSeconds * 1000), trimmed(c.text)]),
      lines.map((l) => [l.start, l.end, trimmed(inSrt(l.text))]));
}

function checkVtt(problems, text, lines) {
  const tree = new WebVTTParser(vttEntities).parse(text, 'metadata');
  expectSame(problems, 'vtt errors', tree.errors.map((e) => e.message), []);
  const textOf = (node) => node.type === 'text' ? node.value : (node.children || []).map(textOf).join('');
  expectSame(problems, 'vtt cues', tree.cues.map((c) => [Math.round(c.startTime * 1000), Math.round(c.endTime * 1000), trimmed(textOf(c.tree))]),
      lines.map((l) => [l.start, l.end, trimmed(inVtt(l.text))]));
  const stamps = (c) => c.tree.children.filter((n) => n.type === 'timestamp').map((n) => Math.round(n.value * 1000));
  const inside = (l) => {
    const kept = [];
    for (const s of l.syllables) {
      if (!isBlank(s.text) && s.start > (kept.at(-1) ?? l.start) && s.start < l.end) kept.push(s.start);
    }
    return kept;
  };
  expectSame(problems, 'vtt timestamps', tree.cues.map(stamps), lines.map(inside));
}

function checkAss(problems, text, lines) {
  const dialogues = parseAss(text).events.dialogue;
  const cs = (seconds) => Math.round(seconds * 100);
  const seen = dialogues.map((d) => {
    const durations = d.Text.parsed.flatMap((p) => p.tags.map((t) => t.k ?? t.kf ?? 0));
    const leadIn = d.Text.parsed[0].tags[0]?.k ?? 0;
    return {
      // The first syllable fills at the line's stamp, and the fills add up
      // to the time the line is shown.
      sung: cs(d.Start) + leadIn,
      end: cs(d.End),
      filled: durations.reduce((a, b) => a + b, 0) === cs(d.End) - cs(d.Start),
      text: trimmed(d.Text.parsed.map((p) => p.text).join('')),
    };
  });
  expectSame(problems, 'ass dialogues', seen,
      lines.map((l) => ({sung: Math.round(l.start / 10), end: Math.round(l.end / 10), filled: true, text: trimmed(inAss(l.text))})));
}

// Chromium's own WebVTT parser, through a <track> of a <video>.
async function chromiumCues(stems) {
  const puppeteer = (await load('puppeteer-core')).default;
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname).slice(1);
    if (name === 'track.html') {
      response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'}).end('<!doctype html><video></video>');
    } else if (stems.includes(name.replace(/\.vtt$/, '')) && existsSync(join(dir, name))) {
      response.writeHead(200, {'Content-Type': 'text/vtt; charset=utf-8'}).end(readFileSync(join(dir, name)));
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
  const profile = mkdtempSync(join(tmpdir(), 'verslab-formats-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args});
  const cues = new Map();
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/track.html`);
    for (const stem of stems) {
      cues.set(stem, await page.evaluate((src) => new Promise((done) => {
        const video = document.querySelector('video');
        video.replaceChildren();
        const track = document.createElement('track');
        track.kind = 'subtitles';
        track.src = src;
        track.addEventListener('load', () => done([...track.track.cues].map((c) => [
          Math.round(c.startTime * 1000), Math.round(c.endTime * 1000), c.getCueAsHTML().textContent.trim()])));
        track.addEventListener('error', () => done('the track did not load'));
        video.append(track);
        track.track.mode = 'hidden';
      }), `${encodeURIComponent(stem)}.vtt`));
    }
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, {recursive: true, force: true});
  }
  return cues;
}

const stems = readdirSync(dir).filter((n) => n.endsWith('.json')).map((n) => n.slice(0, -5)).sort();
const browserCues = withChromium ? await chromiumCues(stems) : new Map();
let failed = 0;
for (const stem of stems) {
  const read = (ext) => readFileSync(join(dir, stem + ext), 'utf8');
  const lines = JSON.parse(read('.json')).lines;
  const problems = [];
  checkLrc(problems, read('.lrc'), lines);
  checkEnhanced(problems, read('.words.lrc'), lines);
  checkSrt(problems, read('.srt'), lines);
  checkVtt(problems, read('.vtt'), lines);
  checkAss(problems, read('.ass'), lines);
  if (withChromium) {
    expectSame(problems, 'chromium track cues', browserCues.get(stem), lines.map((l) => [l.start, l.end, trimmed(inVtt(l.text))]));
  }
  if (problems.length > 0) {
    failed++;
    console.log(`${stem}: ${problems.join('; ')}`);
  }
}
console.log(`read back: ${stems.length - failed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
