// Theme, language, the service address and sign-out.
import { useEffect, useState, type KeyboardEvent } from 'react';
import { settingsDrawerTexts as T, useAppStore, useTexts, type Locale, type Theme } from '../store';
import { isCompositionKey } from '../keys';
import { useSignOut } from '../shared/signOut';
import { InlineField, LabeledSection } from '../shared/ui';
import { committableBackendUrl } from './backendAddress';
import { DrawerShell } from './DrawerShell';

// WebKitGTK draws a select with the GTK theme unless told the scheme: without it the dark theme gets
// light text on a light box.
const selectClass =
  'rounded-md border border-line bg-surface px-2 py-1 text-sm text-ink focus:border-brand focus:outline-none dark:[color-scheme:dark]';

export function SettingsDrawer() {
  const theme = useAppStore((s) => s.theme);
  const setTheme = useAppStore((s) => s.setTheme);
  const locale = useAppStore((s) => s.locale);
  const setLocale = useAppStore((s) => s.setLocale);
  const backendUrl = useAppStore((s) => s.backendUrl);
  const setBackendUrl = useAppStore((s) => s.setBackendUrl);
  const t = useTexts();

  // The field is a draft: the stored address changes only on Enter or when the field is left.
  const [draft, setDraft] = useState(backendUrl);
  const [invalid, setInvalid] = useState(false);
  useEffect(() => {
    setDraft(backendUrl);
    setInvalid(false);
  }, [backendUrl]);

  const commit = () => {
    const url = committableBackendUrl(draft);
    if (url === null) {
      setInvalid(true);
      return;
    }
    setInvalid(false);
    if (url !== backendUrl) setBackendUrl(url);
    else setDraft(url);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || isCompositionKey(event.nativeEvent)) return;
    event.preventDefault();
    commit();
  };

  // The button shows no busy state, but a second press is refused, while the first runs and just after it (the
  // drawer stays open, and after the automatic sign-in its button is there again): one sign-out. The toast comes
  // from the mutation's own callback, which runs even when the remount the sign-out brings has taken the drawer.
  const signOut = useSignOut({ success: t(T.signedOut) });

  return (
    <DrawerShell drawerKey="settings">
      <div data-testid="native-settings-drawer" className="space-y-6">
        <LabeledSection label={t(T.appearance)}>
          <InlineField
            label={t(T.theme)}
            control={
              <select
                data-testid="native-settings-theme"
                className={selectClass}
                value={theme}
                onChange={(event) => setTheme(event.target.value as Theme)}
              >
                <option value="light">{t(T.light)}</option>
                <option value="dark">{t(T.dark)}</option>
              </select>
            }
          />
          <InlineField
            label={t(T.language)}
            control={
              <select
                data-testid="native-settings-locale"
                className={selectClass}
                value={locale}
                onChange={(event) => setLocale(event.target.value as Locale)}
              >
                <option value="en">{t(T.english)}</option>
                <option value="zh">{t(T.chinese)}</option>
              </select>
            }
          />
        </LabeledSection>
        <LabeledSection label={t(T.backend)}>
          <input
            type="url"
            data-testid="native-settings-backend-url"
            aria-label={t(T.backend)}
            aria-invalid={invalid || undefined}
            aria-describedby="native-settings-backend-hint"
            spellCheck={false}
            autoComplete="off"
            value={draft}
            onChange={(event) => {
              setDraft(event.target.value);
              setInvalid(false);
            }}
            onKeyDown={onKeyDown}
            onBlur={commit}
            className={`w-full rounded-md border bg-surface px-2 py-1.5 font-mono text-xs text-ink focus:outline-none ${
              invalid ? 'border-danger' : 'border-line focus:border-brand'
            }`}
          />
          {invalid ? (
            <p role="alert" className="text-[11px] text-danger">
              {t(T.invalidAddress)}
            </p>
          ) : null}
          <p id="native-settings-backend-hint" className="text-[11px] text-ink-mute">
            {t(T.backendHint)}
          </p>
        </LabeledSection>
        <button
          type="button"
          data-testid="native-settings-sign-out"
          onClick={() => void signOut.run()}
          className="w-full rounded-md border border-danger/40 bg-danger/10 px-3 py-2 text-sm font-semibold text-danger hover:bg-danger/15"
        >
          {t(T.signOut)}
        </button>
      </div>
    </DrawerShell>
  );
}
