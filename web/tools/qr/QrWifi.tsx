import { useState } from 'react';
import {
    ChoiceChips,
    CopyButton,
    ErrorLine,
    PrimaryButton,
    StatusLine,
    TextField,
    Toggle,
    ToolFrame,
    ToolNote,
    ToolRow,
    useCopyStatus,
} from '../kit';
import { wifiPayload, type WifiSecurity } from './payloads';
import { makeQrDataUrl } from './qrImage';
import { QrFigure, WarningLine } from './QrFigure';

const SECURITIES: { value: WifiSecurity; label: string }[] = [
    { value: 'WPA', label: 'WPA/WPA2/WPA3' },
    { value: 'WEP', label: 'WEP' },
    { value: 'nopass', label: '无密码' },
];

export default function QrWifi() {
    const [ssid, setSsid] = useState('Home');
    const [password, setPassword] = useState('12345678');
    const [security, setSecurity] = useState<WifiSecurity>('WPA');
    const [hidden, setHidden] = useState(false);
    const [payload, setPayload] = useState('');
    const [warning, setWarning] = useState('');
    const [dataUrl, setDataUrl] = useState('');
    const [error, setError] = useState('');
    const { status, copy } = useCopyStatus();

    const generate = async () => {
        const result = wifiPayload({ ssid, password, security, hidden });
        if (!result.ok) {
            setPayload('');
            setWarning('');
            setDataUrl('');
            setError(result.error);
            return;
        }
        setPayload(result.payload);
        setWarning(result.warning);
        const image = await makeQrDataUrl(result.payload, { errorCorrectionLevel: 'M', width: 256 });
        setDataUrl(image.ok ? image.dataUrl : '');
        setError(image.ok ? '' : image.error);
    };

    return (
        <ToolFrame scroll>
            <TextField label="网络名称（SSID）" value={ssid} onChange={setSsid} />
            <TextField label="密码" value={password} onChange={setPassword} disabled={security === 'nopass'} />
            <ChoiceChips<WifiSecurity> label="加密方式" options={SECURITIES} value={security} onChange={setSecurity} />
            <Toggle label="隐藏网络" checked={hidden} onChange={setHidden} />
            <ToolRow>
                <PrimaryButton onClick={() => void generate()}>生成</PrimaryButton>
                <CopyButton text={payload} onCopy={copy} label="复制字符串" />
            </ToolRow>
            <ErrorLine text={error} />
            <WarningLine text={warning} />
            {payload && <code className="zemlo-field font-zemlo-mono break-all">{payload}</code>}
            {dataUrl && <QrFigure dataUrl={dataUrl} size={256} name="Wi-Fi 二维码" fileName="wifi-qr.png" />}
            <StatusLine text={status} />
            <ToolNote>扫码后手机会提示加入网络，不会自动连接；iOS 相机可直接识别</ToolNote>
        </ToolFrame>
    );
}
