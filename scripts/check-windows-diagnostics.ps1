# Checks, on Windows, the ways the README gives for reading the program's
# diagnostic lines: started from cmd with "> file", and from Windows PowerShell
# and PowerShell 7 with "> file". Each time the program, unpacked from the ZIP,
# is driven through UI Automation as a screen reader would drive it: "Link to
# Blender", "Add to 4.2", "Remove from 4.2", then its window is closed; the file
# must then hold the two lines those presses print. The account's Roaming
# folder is moved, for the check's length, to a folder with a non-ASCII letter
# in its name, so that the lines hold one: the ways that keep such letters (cmd's
# "> file", and from PowerShell "cmd /c" or "[Console]::OutputEncoding" set to
# UTF-8 before "> file") must give it back as it is. Last, the program is
# started from cmd with no redirection, its lines going to cmd's console: the
# console's code page must be the same afterwards (the program writes UTF-16 to
# a console and never changes its code page).
#
# Usage: check-windows-diagnostics.ps1 <package.zip>
param([Parameter(Mandatory = $true)] [string] $Zip)
$ErrorActionPreference = 'Stop'
Add-Type -AssemblyName UIAutomationClient, UIAutomationTypes
$automation = [System.Windows.Automation.AutomationElement]

$work = Join-Path ([System.IO.Path]::GetTempPath()) "vantorix-diagnostics-$PID"
Expand-Archive -Path $Zip -DestinationPath $work
$program = (Get-ChildItem $work -Recurse -Filter vantorix-blender-components.exe |
    Select-Object -First 1).FullName

# The program as a user has it: nothing of Qt's or vcpkg's around it.
$pwsh = Get-Command pwsh -ErrorAction SilentlyContinue
$env:PATH = "$env:SystemRoot\System32;$env:SystemRoot;$env:SystemRoot\System32\WindowsPowerShell\v1.0"
Remove-Item Env:QT_PLUGIN_PATH, Env:QT_QPA_PLATFORM_PLUGIN_PATH, Env:QT_QPA_PLATFORM -ErrorAction SilentlyContinue

# A Blender 4.2 where the program looks: the account's Roaming folder, as
# Windows reports it (SHGetKnownFolderPath), moved to a folder named with a
# non-ASCII letter. The script's own text stays ASCII: Windows PowerShell reads
# a script without a byte order mark in the system's ANSI code page.
Add-Type -Namespace Vantorix -Name KnownFolders -MemberDefinition @'
[DllImport("shell32.dll")]
public static extern int SHSetKnownFolderPath(ref Guid id, uint flags, IntPtr token,
    [MarshalAs(UnmanagedType.LPWStr)] string path);
'@
$roaming_id = [Guid]'3EB685DB-65F9-4CF6-A03A-E3EF65729F3D' # FOLDERID_RoamingAppData
$account_roaming = [Environment]::GetFolderPath([Environment+SpecialFolder]::ApplicationData)
$letters = "Zo$([char]0x00EB)"
$roaming = Join-Path ([System.IO.Path]::GetTempPath()) "$letters roaming $PID"

function Find-Named($parent, [string] $name, $type, [string] $scope = 'Descendants') {
    $conditions = [System.Windows.Automation.Condition[]] @(
        [System.Windows.Automation.PropertyCondition]::new($automation::NameProperty, $name),
        [System.Windows.Automation.PropertyCondition]::new($automation::ControlTypeProperty, $type))
    $condition = [System.Windows.Automation.AndCondition]::new($conditions)
    $deadline = (Get-Date).AddSeconds(30)
    while ((Get-Date) -lt $deadline) {
        $found = $parent.FindFirst([System.Windows.Automation.TreeScope] $scope, $condition)
        if ($found) { return $found }
        Start-Sleep -Milliseconds 250
    }
    throw "no $($type.ProgrammaticName) named '$name' within 30 s"
}

function Press($window, [string] $name) {
    $button = Find-Named $window $name ([System.Windows.Automation.ControlType]::Button)
    $button.GetCurrentPattern([System.Windows.Automation.InvokePattern]::Pattern).Invoke()
}

function Test-Way([string] $way, [string] $shell, [string[]] $arguments, [string] $output,
                  [switch] $CodePage, [switch] $Letters) {
    Write-Host "== $way"
    $started = Start-Process -FilePath $shell -ArgumentList $arguments -PassThru
    try {
        $window = Find-Named $automation::RootElement 'Vantorix Blender Components' `
            ([System.Windows.Automation.ControlType]::Window) 'Children'
        Press $window 'Link to Blender'
        Press $window 'Add to 4.2'
        Press $window 'Remove from 4.2'
        $window.GetCurrentPattern([System.Windows.Automation.WindowPattern]::Pattern).Close()
        foreach ($running in @(Get-Process vantorix-blender-components -ErrorAction SilentlyContinue)) {
            if (-not $running.WaitForExit(30000)) { throw "$way`: the program did not end after its window closed" }
        }
        if (-not $started.WaitForExit(30000)) { throw "$way`: $shell did not end after the program" }
    } finally {
        Get-Process vantorix-blender-components -ErrorAction SilentlyContinue | Stop-Process -Force
    }
    # UTF-8 unless a byte order mark says otherwise (Windows PowerShell's ">"
    # writes UTF-16 with one).
    $lines = @([System.IO.File]::ReadAllLines($output, [System.Text.UTF8Encoding]::new($false)))
    $lines | ForEach-Object { Write-Host "  $_" }
    if ($CodePage) {
        if (-not ($lines -match ': 437$')) { throw "$way`: the console's code page changed: $lines" }
        Write-Host "  the console's code page is unchanged"
        return
    }
    if (-not ($lines -match '^Symbolic link created: .*\\4\.2\\scripts\\addons\\vantorix_streamdeck_blender -> ')) {
        throw "$way`: no 'Symbolic link created' line in $output"
    }
    if (-not ($lines -match '^Removed from 4\.2$')) {
        throw "$way`: no 'Removed from 4.2' line in $output"
    }
    Write-Host "  the lines reach the file"
    if ($Letters) {
        if (-not ($lines -match "^Symbolic link created: .*\\$letters roaming ")) {
            throw "$way`: the line's non-ASCII letter did not survive in $output"
        }
        Write-Host "  the non-ASCII letter survives"
    }
}

# A command for PowerShell's -EncodedCommand, which no quoting rule of the
# command line can change.
function Encoded([string] $command) {
    [Convert]::ToBase64String([System.Text.Encoding]::Unicode.GetBytes($command))
}

try {
    New-Item -ItemType Directory -Force -Path (Join-Path $roaming 'Blender Foundation\Blender\4.2') |
        Out-Null
    $moved = [Vantorix.KnownFolders]::SHSetKnownFolderPath([ref] $roaming_id, 0, [IntPtr]::Zero, $roaming)
    if ($moved -ne 0) { throw ("could not move the Roaming folder: HRESULT 0x{0:X8}" -f $moved) }

    $cmd_output = Join-Path $work 'cmd.txt'
    Test-Way 'cmd: program > file' 'cmd.exe' @('/d', '/c', "`"`"$program`" > `"$cmd_output`"`"") `
        $cmd_output -Letters

    # Windows PowerShell reads the lines in the console's code page: the ASCII
    # ones survive.
    $ps_output = Join-Path $work 'windows-powershell.txt'
    Test-Way 'Windows PowerShell: & program > file' 'powershell.exe' `
        @('-NoProfile', '-Command', "& '$program' > '$ps_output'") $ps_output

    # The README's two ways for PowerShell, as a user types them in the
    # program's folder.
    $folder = Split-Path $program
    $via_cmd = Join-Path $folder 'diagnostics.txt'
    Test-Way 'Windows PowerShell: cmd /c "program > file"' 'powershell.exe' `
        @('-NoProfile', '-EncodedCommand', (Encoded "Set-Location -LiteralPath '$folder'
cmd /c `"vantorix-blender-components.exe > diagnostics.txt`"")) $via_cmd -Letters
    Remove-Item $via_cmd

    $utf8_output = Join-Path $folder 'diagnostics.txt'
    Test-Way 'Windows PowerShell: [Console]::OutputEncoding = UTF-8, then & program > file' `
        'powershell.exe' @('-NoProfile', '-EncodedCommand', (Encoded "Set-Location -LiteralPath '$folder'
[Console]::OutputEncoding = [Text.Encoding]::UTF8
.\vantorix-blender-components.exe > diagnostics.txt")) $utf8_output -Letters

    # "start /wait": cmd waits for a windowed program only when told to.
    $cp_output = Join-Path $work 'code-page.txt'
    Test-Way 'cmd: program in the console' 'cmd.exe' `
        @('/d', '/c', "`"chcp 437 >nul & start `"`" /wait `"$program`" & chcp > `"$cp_output`"`"") `
        $cp_output -CodePage

    if ($pwsh) {
        $pwsh_output = Join-Path $work 'powershell-7.txt'
        Test-Way 'PowerShell 7: & program > file' $pwsh.Source `
            @('-NoProfile', '-Command', "& '$program' > '$pwsh_output'") $pwsh_output
    }
} finally {
    [Vantorix.KnownFolders]::SHSetKnownFolderPath([ref] $roaming_id, 0, [IntPtr]::Zero,
        $account_roaming) | Out-Null
    Remove-Item -Recurse -Force $roaming -ErrorAction SilentlyContinue
}
