/** The interface's line icons (24-unit grid, drawn with the current colour). */
import type { ReactNode, SVGProps } from 'react';

type IconProps = Omit<SVGProps<SVGSVGElement>, 'children'> & { size?: number };

function icon(paths: ReactNode, filled = false) {
  return function Icon({ size = 18, ...rest }: IconProps) {
    return (
      <svg
        width={size}
        height={size}
        viewBox="0 0 24 24"
        fill={filled ? 'currentColor' : 'none'}
        stroke={filled ? 'none' : 'currentColor'}
        strokeWidth={1.8}
        strokeLinecap="round"
        strokeLinejoin="round"
        aria-hidden="true"
        focusable="false"
        {...rest}
      >
        {paths}
      </svg>
    );
  };
}

export const IconMusic = icon(
  <>
    <path d="M9 18V5l11-2v13" />
    <circle cx="6" cy="18" r="3" />
    <circle cx="17" cy="16" r="3" />
  </>,
);
export const IconPlay = icon(<path d="M7 4.5v15a1 1 0 0 0 1.5.86l12.2-7.5a1 1 0 0 0 0-1.72L8.5 3.64A1 1 0 0 0 7 4.5Z" />, true);
export const IconPause = icon(
  <>
    <rect x="5.5" y="4" width="4.5" height="16" rx="1.2" />
    <rect x="14" y="4" width="4.5" height="16" rx="1.2" />
  </>,
  true,
);
export const IconPrev = icon(
  <>
    <path d="M18.5 5.2v13.6a.9.9 0 0 1-1.4.75L7.6 12.75a.9.9 0 0 1 0-1.5l9.5-6.8a.9.9 0 0 1 1.4.75Z" />
    <rect x="4.5" y="4.5" width="2.4" height="15" rx="1" />
  </>,
  true,
);
export const IconNext = icon(
  <>
    <path d="M5.5 5.2v13.6a.9.9 0 0 0 1.4.75l9.5-6.8a.9.9 0 0 0 0-1.5l-9.5-6.8a.9.9 0 0 0-1.4.75Z" />
    <rect x="17.1" y="4.5" width="2.4" height="15" rx="1" />
  </>,
  true,
);
export const IconImport = icon(
  <>
    <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8Z" />
    <path d="M14 3v5h5" />
    <path d="M12 17v-6" />
    <path d="m9.5 13.5 2.5-2.5 2.5 2.5" />
  </>,
);
export const IconClose = icon(<path d="M6 6l12 12M18 6 6 18" />);
export const IconSliders = icon(
  <>
    <path d="M4 6h9M17 6h3M4 12h3M11 12h9M4 18h11M19 18h1" />
    <circle cx="15" cy="6" r="2" />
    <circle cx="9" cy="12" r="2" />
    <circle cx="17" cy="18" r="2" />
  </>,
);
export const IconOverlay = icon(
  <>
    <rect x="3" y="4" width="18" height="13" rx="2" />
    <path d="M7 21h10" />
    <path d="M7.5 10.5h9M9.5 13.5h5" />
  </>,
);
export const IconRefresh = icon(
  <>
    <path d="M20 11a8 8 0 0 0-14.3-4.9L4 8" />
    <path d="M4 4v4h4" />
    <path d="M4 13a8 8 0 0 0 14.3 4.9L20 16" />
    <path d="M20 20v-4h-4" />
  </>,
);
export const IconShield = icon(
  <>
    <path d="M12 3 5 6v5c0 4.4 3 8.3 7 9.5 4-1.2 7-5.1 7-9.5V6Z" />
    <path d="M9.5 12l1.8 1.8 3.4-3.6" />
  </>,
);
export const IconCloudOff = icon(
  <>
    <path d="M3 3l18 18" />
    <path d="M8.5 6.4A6 6 0 0 1 17.6 10h.4a4 4 0 0 1 2.2 7.3" />
    <path d="M16 19H7a4.5 4.5 0 0 1-1.6-8.7" />
  </>,
);
export const IconWaves = icon(
  <>
    <path d="M3 12h1.5M7 8v8M10.5 5v14M14 9v6M17.5 7v10M21 12h-.5" />
  </>,
);
export const IconWifiOff = icon(
  <>
    <path d="M3 3l18 18" />
    <path d="M8.6 13.4a5 5 0 0 1 6.3-.3M5.3 10.2A9.6 9.6 0 0 1 9 8.3M19 10.3a9.7 9.7 0 0 0-4.4-2.3" />
    <path d="M12 18h.01" />
  </>,
);
export const IconChevronUp = icon(<path d="m6 15 6-6 6 6" />);
export const IconChevronDown = icon(<path d="m6 9 6 6 6-6" />);
export const IconSparkles = icon(
  <>
    <path d="M12 3l1.8 4.7L18.5 9.5l-4.7 1.8L12 16l-1.8-4.7L5.5 9.5l4.7-1.8Z" />
    <path d="M19 15l.8 2.2L22 18l-2.2.8L19 21l-.8-2.2L16 18l2.2-.8Z" />
  </>,
);
export const IconStop = icon(<rect x="6" y="6" width="12" height="12" rx="2.5" />);
export const IconCheckFilled = icon(
  <path d="M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20Zm4.7 7.7-5.5 5.6a1 1 0 0 1-1.4 0l-2.5-2.5a1 1 0 1 1 1.4-1.4l1.8 1.8 4.8-4.9a1 1 0 1 1 1.4 1.4Z" />,
  true,
);
export const IconWarnFilled = icon(
  <path d="M10.3 3.5a2 2 0 0 1 3.4 0l8.1 14a2 2 0 0 1-1.7 3H3.9a2 2 0 0 1-1.7-3ZM12 8.5a1 1 0 0 0-1 1v4.2a1 1 0 1 0 2 0V9.5a1 1 0 0 0-1-1Zm0 8.9a1.2 1.2 0 1 0 0-2.4 1.2 1.2 0 0 0 0 2.4Z" />,
  true,
);
export const IconDisc = icon(
  <>
    <circle cx="12" cy="12" r="9" />
    <circle cx="12" cy="12" r="2.5" />
  </>,
);
export const IconLock = icon(
  <>
    <rect x="5" y="11" width="14" height="10" rx="2" />
    <path d="M8 11V7.5a4 4 0 0 1 8 0V11" />
  </>,
);
export const IconBacking = icon(
  <>
    <rect x="3.5" y="5" width="17" height="14" rx="3" />
    <path d="M3.5 12h17" />
  </>,
);
export const IconTranslate = icon(
  <>
    <path d="M4 5h8M8 3v2M10.5 5c-.8 3.6-3 6.4-6 8" />
    <path d="M6 8.5c1.1 2 2.8 3.6 5 4.5" />
    <path d="m12.5 21 4-9 4 9M14 17.5h5" />
  </>,
);
export const IconWindow = icon(
  <>
    <rect x="3" y="4" width="18" height="16" rx="2" />
    <path d="M3 9h18" />
  </>,
);
export const IconTwoLines = icon(<path d="M4 8h13M7 16h13" />);
export const IconWordSteps = icon(<path d="M3 16h5M10 16h4M16 16h5M3 10h5" />);
