// Dictation through the engine's speech recognition, where the web view has it. WebKitGTK has
// none, so on the desktop the button says so instead of failing quietly.
import { useEffect, useRef, useState } from 'react';
import { toast, useAppStore, useTexts } from '../store';
import { composerTexts as T } from '../store/texts';
import { voiceErrorText } from './composerLogic';

interface RecognitionAlternative {
  transcript: string;
}
interface RecognitionResult {
  readonly isFinal: boolean;
  readonly length: number;
  [index: number]: RecognitionAlternative;
}
interface RecognitionResultEvent {
  resultIndex: number;
  results: { readonly length: number; [index: number]: RecognitionResult };
}
interface Recognizer {
  continuous: boolean;
  interimResults: boolean;
  lang: string;
  onresult: ((event: RecognitionResultEvent) => void) | null;
  onerror: ((event: { error?: string }) => void) | null;
  onend: (() => void) | null;
  start(): void;
  stop(): void;
}
type RecognizerConstructor = new () => Recognizer;

function recognizerConstructor(): RecognizerConstructor | undefined {
  const scope = window as unknown as { SpeechRecognition?: unknown; webkitSpeechRecognition?: unknown };
  const found = scope.SpeechRecognition ?? scope.webkitSpeechRecognition;
  return typeof found === 'function' ? (found as RecognizerConstructor) : undefined;
}

export interface VoiceButtonProps {
  onTranscript: (text: string, isFinal: boolean) => void;
}

export function VoiceButton({ onTranscript }: VoiceButtonProps) {
  const t = useTexts();
  const locale = useAppStore((s) => s.locale);
  const [recording, setRecording] = useState(false);
  const recognizer = useRef<Recognizer | null>(null);
  const callback = useRef(onTranscript);
  callback.current = onTranscript;

  useEffect(
    () => () => {
      const current = recognizer.current;
      recognizer.current = null;
      if (current) {
        try {
          current.stop();
        } catch {
          // Already stopped.
        }
      }
    },
    [],
  );

  const stop = () => {
    const current = recognizer.current;
    setRecording(false);
    if (!current) return;
    try {
      current.stop();
    } catch {
      // Already stopped.
    }
  };

  const start = () => {
    const Constructor = recognizerConstructor();
    if (!Constructor) {
      toast.warn(t(T.voiceUnsupported));
      return;
    }
    let instance: Recognizer;
    try {
      instance = new Constructor();
      instance.continuous = true;
      instance.interimResults = true;
      instance.lang = locale === 'zh' ? 'zh-CN' : 'en-US';
      instance.onresult = (event) => {
        let final = '';
        let interim = '';
        for (let i = event.resultIndex; i < event.results.length; i += 1) {
          const result = event.results[i];
          const transcript = result?.[0]?.transcript ?? '';
          if (result?.isFinal) final += transcript;
          else interim += transcript;
        }
        if (final) callback.current(final, true);
        else if (interim) callback.current(interim, false);
      };
      instance.onerror = (event) => {
        const code = typeof event?.error === 'string' ? event.error : '';
        if (code.trim().toLowerCase() !== 'aborted') toast.error(t(voiceErrorText(code)));
        setRecording(false);
      };
      instance.onend = () => setRecording(false);
      recognizer.current = instance;
      instance.start();
    } catch {
      recognizer.current = null;
      toast.error(t(voiceErrorText('')));
      return;
    }
    setRecording(true);
  };

  return (
    <button
      type="button"
      data-testid="native-voice-button"
      aria-pressed={recording}
      aria-label={t(recording ? T.stopVoice : T.voiceInput)}
      onClick={recording ? stop : start}
      className={`flex items-center gap-1 rounded-md px-2 py-1 text-xs ${
        recording ? 'bg-danger/10 text-danger' : 'text-ink-soft hover:bg-surface-soft'
      }`}
    >
      <span aria-hidden="true">{recording ? '●' : '🎙'}</span>
      <span>{t(recording ? T.recording : T.voice)}</span>
    </button>
  );
}
