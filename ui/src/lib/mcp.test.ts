import { describe, expect, it } from 'vitest';
import { scopeTone, statusDisplay, transportTag } from './mcp';
import { severityTone } from './health';

describe('server card display', () => {
  it('gives each status its dot colour and label', () => {
    const cases: [string, string, string][] = [
      ['connected', 'good', 'connected'],
      ['needs-auth', 'warn', 'auth required'],
      ['pending', 'warn', 'pending'],
      ['error', 'bad', 'error'],
      ['unknown', 'none', 'unknown'],
      ['toString', 'none', 'unknown']
    ];
    for (const [status, tone, label] of cases) expect(statusDisplay(status), status).toEqual({ tone, label });
  });

  it('colours plugin and managed scopes alike, project its own, the rest neutral', () => {
    const cases: [string, string][] = [
      ['plugin', 'plugin'],
      ['managed', 'plugin'],
      ['project', 'project'],
      ['user', 'default'],
      ['local', 'default'],
      ['\u2014', 'default']
    ];
    for (const [scope, tone] of cases) expect(scopeTone(scope), scope).toBe(tone);
  });

  it('tags http as HTTP and anything else as stdio', () => {
    expect(transportTag('http')).toEqual({ text: 'HTTP', http: true });
    expect(transportTag('stdio')).toEqual({ text: 'stdio', http: false });
    expect(transportTag('sse')).toEqual({ text: 'stdio', http: false });
  });
});

describe('finding colours', () => {
  it('maps crit, warn and info to bad, warn and good, and nothing else', () => {
    const cases: [string, string][] = [
      ['crit', 'bad'],
      ['warn', 'warn'],
      ['info', 'good'],
      ['CRIT', 'none'],
      ['', 'none']
    ];
    for (const [severity, tone] of cases) expect(severityTone(severity), severity).toBe(tone);
  });
});
