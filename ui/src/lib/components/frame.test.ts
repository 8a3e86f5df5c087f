import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { EMBLEM_LINES } from '$lib/emblem';
import { settings, settingsPanel } from '$lib/settings.svelte';
import { page, resetPage } from '$lib/state.svelte';
import { installFakeShell, skill } from '$lib/testing/fake-shell';
import MainPage from './MainPage.svelte';
import SettingsPanel from './SettingsPanel.svelte';
import Sidebar from './Sidebar.svelte';
import TitleBar from './TitleBar.svelte';

beforeEach(() => {
  resetPage();
  Object.assign(settings, { theme: 'dark', reduceMotion: false, showBackdrop: true, autoUpdate: true });
  Object.assign(settingsPanel, { open: false, origin: { x: 0, y: 0 } });
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('TitleBar', () => {
  it('calls the window operation of each button and marks only the bare bar as drag region', async () => {
    const fake = installFakeShell({ 'window:minimize': null, 'window:toggle_maximize': null });
    const { container } = render(TitleBar);
    for (const name of ['Minimize', 'Maximize', 'Close']) await fireEvent.click(screen.getByRole('button', { name }));
    await Promise.resolve();
    expect(fake.calls.map((c) => c.cmd)).toEqual(['window:minimize', 'window:toggle_maximize', 'window:close']);
    expect(container.querySelectorAll('[data-morvane-drag-region]')).toHaveLength(1);
    for (const b of screen.getAllByRole('button')) expect(b.closest('[data-morvane-drag-region]')).not.toBe(b);
  });
});

describe('the emblem', () => {
  it('has 36 lines of the five marks, none longer than 98 or ending in a space', () => {
    expect(EMBLEM_LINES).toHaveLength(36);
    expect(Math.max(...EMBLEM_LINES.map((l) => l.length))).toBe(98);
    for (const line of EMBLEM_LINES) {
      expect(line).toMatch(/^[ #*.()]*$/);
      expect(line.endsWith(' ')).toBe(false);
    }
  });
});

describe('Sidebar', () => {
  it('counts the whole lists and keeps the footer wording at every count', () => {
    render(Sidebar);
    const footer = () => document.querySelector('.foot')!.textContent!.replace(/\s+/g, ' ').trim();
    expect(footer()).toBe('0 Skills · 0 Server claude … · read-only');
    page.skillList = [skill()];
    page.serverList = [{ name: 'a', endpoint: '', transport: 'stdio', status: 'connected', managed: false, scope: 'user', tools: null }];
    page.claudeVersion = 'not found';
    page.query = 'nothing matches this';
    flushSync();
    expect(footer()).toBe('1 Skills · 1 Server claude not found · read-only');
    expect(screen.getByRole('button', { name: /^Skills/ }).textContent).toContain('1');
  });

  it('draws the emblem from the application icon, as SVG shapes framed to its rounded square', () => {
    const { container } = render(Sidebar);
    const emblem = container.querySelector('svg.emblem')!;
    expect(emblem.getAttribute('viewBox')).toBe('16 16 480 480');
    const source = new DOMParser().parseFromString(
      readFileSync(resolve(__dirname, '../../../../app/icons/emblem.svg'), 'utf8'),
      'image/svg+xml'
    );
    const shapes = (root: Element) =>
      [...root.children].map((el) => [el.namespaceURI, el.tagName, el.getAttribute('d') ?? el.getAttribute('rx')]);
    expect(shapes(emblem)).toEqual(shapes(source.documentElement));
    expect(shapes(emblem).map(([ns, tag]) => `${ns} ${tag}`)).toEqual([
      'http://www.w3.org/2000/svg rect',
      'http://www.w3.org/2000/svg path',
      'http://www.w3.org/2000/svg path',
      'http://www.w3.org/2000/svg path'
    ]);
  });

  it('switches views, marks the active entry and never marks Settings', async () => {
    render(Sidebar);
    const cases: [string, string][] = [['MCPs', 'mcp'], ['Agent Starter', 'starter'], ['Health', 'health'], ['Skills', 'skills']];
    for (const [label, view] of cases) {
      await fireEvent.click(screen.getByRole('button', { name: new RegExp('^' + label) }));
      expect(page.view).toBe(view);
      expect(document.querySelectorAll('.entry.active')).toHaveLength(1);
      expect(screen.getByRole('button', { name: new RegExp('^' + label) }).classList.contains('active')).toBe(true);
    }
    await fireEvent.click(screen.getByRole('button', { name: 'Settings' }));
    expect(settingsPanel.open).toBe(true);
    expect(screen.getByRole('button', { name: 'Settings' }).classList.contains('active')).toBe(false);
    expect(page.popOrigin).toEqual({ x: 0, y: 0 }); // the page's own origin stays
  });

  it('opens the settings from the clicked entry, the same point each time', async () => {
    window.innerWidth = 1180;
    window.innerHeight = 820;
    render(Sidebar);
    const entry = screen.getByRole('button', { name: 'Settings' });
    entry.getBoundingClientRect = () => ({ left: 16, top: 690, width: 188, height: 35 }) as DOMRect;
    for (let i = 0; i < 2; i++) {
      settingsPanel.open = false;
      await fireEvent.click(entry);
      expect(settingsPanel.origin).toEqual({ x: -480, y: 298 }); // (110 − 590, 707.5 − 410 → 298)
    }
  });
});

describe('SettingsPanel', () => {
  function open() {
    settingsPanel.open = true;
    settingsPanel.origin = { x: 300, y: -200 };
    return render(SettingsPanel);
  }

  it('grows from its origin and shows the four rows, then the version row', () => {
    open();
    const dialog = screen.getByRole('dialog');
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(dialog.getAttribute('tabindex')).toBe('-1');
    expect(dialog.style.getPropertyValue('--ox')).toBe('300px');
    expect(dialog.style.getPropertyValue('--oy')).toBe('-200px');
    expect([...document.querySelectorAll('.set-name')].map((e) => e.textContent!.trim())).toEqual([
      'Appearance', 'Reduce motion', 'Background pattern', 'Check for updates automatically', 'Morvane'
    ]);
    expect(screen.getByText('Once a day, from the GitHub releases of tarnwick2/morvane')).toBeTruthy();
  });

  it('marks the active theme, and neither for an unknown one', async () => {
    open();
    const active = () => [...document.querySelectorAll('.seg-btn.active')].map((b) => b.textContent!.trim());
    expect(active()).toEqual(['Dark']);
    settings.theme = 'blue';
    flushSync();
    expect(active()).toEqual([]);
    await fireEvent.click(screen.getByRole('button', { name: 'Light' }));
    expect(settings.theme).toBe('light');
    expect(active()).toEqual(['Light']);
  });

  it('inverts a setting through its switch, which follows', async () => {
    open();
    const sw = screen.getByRole('switch', { name: 'Reduce motion' });
    expect(sw.getAttribute('aria-checked')).toBe('false');
    expect(sw.getAttribute('type')).toBe('button');
    expect(sw.querySelectorAll('.knob')).toHaveLength(1);
    await fireEvent.click(sw);
    expect(settings.reduceMotion).toBe(true);
    expect(sw.getAttribute('aria-checked')).toBe('true');
    expect(sw.classList.contains('on')).toBe(true);
    await fireEvent.click(screen.getByRole('switch', { name: 'Automatic update checks' }));
    expect(settings.autoUpdate).toBe(false);
    await fireEvent.click(screen.getByRole('switch', { name: 'Background pattern' }));
    expect(settings.showBackdrop).toBe(false);
  });

  it('closes on the dimmed area or the close button only', async () => {
    open();
    await fireEvent.click(screen.getByText('Reduce motion', { selector: '.set-name' }));
    await fireEvent.click(screen.getByRole('dialog'));
    await fireEvent.keyDown(window, { key: 'Escape' });
    expect(settingsPanel.open).toBe(true);
    await fireEvent.click(screen.getByRole('presentation'));
    expect(settingsPanel.open).toBe(false);
    settingsPanel.open = true;
    await fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(settingsPanel.open).toBe(false);
    expect(settingsPanel.origin).toEqual({ x: 300, y: -200 });
  });
});

describe('MainPage', () => {
  it('loads once, shows the toast above everything and lets Escape leave the toast', async () => {
    const fake = installFakeShell({ scan_skills: [], claude_version: '1.0', list_mcp: [], health_check: [], list_profiles: [] });
    render(MainPage);
    await vi.waitFor(() => expect(page.profilesLoading).toBe(false));
    expect(fake.calls.map((c) => c.cmd).sort()).toEqual(['claude_version', 'health_check', 'list_mcp', 'list_profiles', 'scan_skills']);
    page.toastText = 'claude launched in /tmp';
    page.openPlugin = 'x';
    flushSync();
    await fireEvent.keyDown(window, { key: 'Escape' });
    expect(page.openPlugin).toBeNull();
    const toast = screen.getByRole('status');
    expect(toast.textContent).toContain('claude launched in /tmp');
    await fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('status')).toBeNull();
  });
});

describe('AppLayout', () => {
  it('stores the settings first, then loads the version once', async () => {
    localStorage.clear();
    const storedWhenAsked: (string | null)[] = [];
    const fake = installFakeShell({
      'app:version': () => {
        storedWhenAsked.push(localStorage.getItem('morvane.settings'));
        return '0.1.0';
      }
    });
    const { default: AppLayout } = await import('./AppLayout.svelte');
    const { createRawSnippet } = await import('svelte');
    render(AppLayout, { children: createRawSnippet(() => ({ render: () => '<p>page</p>' })) });
    await vi.waitFor(() => expect(fake.calls.map((c) => c.cmd)).toEqual(['app:version']));
    expect(storedWhenAsked[0]).toContain('"theme":"dark"');
    expect(screen.getByRole('button', { name: 'Close' })).toBeTruthy(); // the title bar
    expect(screen.getByText('page')).toBeTruthy();
  });
});
